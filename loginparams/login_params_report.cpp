#include "loginparams/login_params.h"
#include "loginparams/login_params_labels.h"
#include "textutil/format_text.h"
#include "textutil/shown_text.h"

namespace vostrel {

namespace {

// Appends the report with every text value passed through `shown`.
template <typename Shown>
void AppendReportLines(const VostrelLoginParams& record, std::u16string& out, Shown shown) {
  out += u"VostrelLoginParams\n";
  out += FormatText(u"Data is %s\n", record.DataValid ? u"valid" : u"invalid");
  out += u"VostrelLoginOption: ";
  out += LoginOptionLabel(record.ClientLoginOption);
  out += u"\n";
  out += u"ClientLoginParamsSource: ";
  out += LoginParamsSourceLabel(record.ClientLoginParamsSource);
  out += u"\n";
  out += FormatText(u"AuthenticationName: %s\n", shown(record.AuthenticationName));
  // The password itself never leaves the record; only its length in UTF-16 code units.
  out += FormatText(u"AuthenticationPassword length: %i\n",
                    static_cast<std::int32_t>(record.AuthenticationPassword.size()));
  out += FormatText(u"ComputerName: %s\n", shown(record.ComputerName));
  out += FormatText(u"DomainName: %s\n", shown(record.DomainName));
  out += FormatText(u"DomainSID: %s\n", shown(record.DomainSID));
  out += FormatText(u"HostLocation: %s (%i)\n", HostLocationLabel(record.HostLocation), record.HostLocation);
  out += FormatText(u"ServerName: %s\n", shown(record.ServerName));
  out += FormatText(u"ServerPort: %i\n", record.ServerPort);
  out += FormatText(u"SSLMode: %s (%i)\n", FeatureModeLabel(record.SSLMode), record.SSLMode);
  out += FormatText(u"LumacordMode: %s (%i)\n", FeatureModeLabel(record.LumacordMode), record.LumacordMode);
  if (record.LumacordMode != 0) {
    out += FormatText(u"LumacordVennetID: %s\n", shown(record.LumacordVennetID));
    out += FormatText(u"LumacordController: %s\n", shown(record.LumacordController));
  }
}

}  // namespace

void VostrelLoginParams::AppendReport(std::u16string& out) const {
  AppendReportLines(*this, out, [](const std::u16string& value) -> const std::u16string& { return value; });
}

void VostrelLoginParams::AppendShownReport(std::u16string& out) const {
  AppendReportLines(*this, out, [](const std::u16string& value) {
    return ShowHiddenCharacters(std::u16string_view(value), LineBreaks::kEscape);
  });
}

}  // namespace vostrel
