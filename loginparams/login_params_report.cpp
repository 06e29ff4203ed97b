#include "loginparams/login_params.h"
#include "loginparams/login_params_labels.h"
#include "textutil/format_text.h"

namespace vostrel {

void VostrelLoginParams::AppendReport(std::u16string& out) const {
  out += u"VostrelLoginParams\n";
  out += FormatText(u"Data is %s\n", DataValid ? u"valid" : u"invalid");
  out += u"VostrelLoginOption: ";
  out += LoginOptionLabel(ClientLoginOption);
  out += u"\n";
  out += u"ClientLoginParamsSource: ";
  out += LoginParamsSourceLabel(ClientLoginParamsSource);
  out += u"\n";
  out += FormatText(u"AuthenticationName: %s\n", AuthenticationName);
  // The password itself never leaves the record; only its length in UTF-16 code units.
  out += FormatText(u"AuthenticationPassword length: %i\n", static_cast<std::int32_t>(AuthenticationPassword.size()));
  out += FormatText(u"ComputerName: %s\n", ComputerName);
  out += FormatText(u"DomainName: %s\n", DomainName);
  out += FormatText(u"DomainSID: %s\n", DomainSID);
  out += FormatText(u"HostLocation: %s (%i)\n", HostLocationLabel(HostLocation), HostLocation);
  out += FormatText(u"ServerName: %s\n", ServerName);
  out += FormatText(u"ServerPort: %i\n", ServerPort);
  out += FormatText(u"SSLMode: %s (%i)\n", FeatureModeLabel(SSLMode), SSLMode);
  out += FormatText(u"LumacordMode: %s (%i)\n", FeatureModeLabel(LumacordMode), LumacordMode);
  if (LumacordMode != 0) {
    out += FormatText(u"LumacordVennetID: %s\n", LumacordVennetID);
    out += FormatText(u"LumacordController: %s\n", LumacordController);
  }
}

}  // namespace vostrel
