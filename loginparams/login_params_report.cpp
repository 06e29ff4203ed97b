/*
 * Writes the record's human-readable report in one pass over the field table. The two public entry
 * points differ only in how text values are passed through before formatting. The header line and
 * the validity line come first, then one line per reported field in table order.
 */
#include "loginparams/login_params.h"
#include "loginparams/login_params_fields.h"
#include "textutil/format_text.h"
#include "textutil/shown_text.h"

namespace vostrel {

namespace {

// Appends the report with every text value passed through `shown`.
template <typename Shown>
void AppendReportLines(const VostrelLoginParams& record, std::u16string& out, Shown shown) {
  out += u"VostrelLoginParams\n";
  out += FormatText(u"Data is %s\n", record.DataValid ? u"valid" : u"invalid");
  for (const LoginParamsField& field : LoginParamsFields()) {
    // Fields with a predicate are skipped for this record; for example, with LumacordMode 0
    // neither Lumacord text line appears.
    if (field.reported != nullptr && !field.reported(record)) continue;
    out += ReportName(field);
    if (field.secret) {
      // A secret never leaves the record; only its length in UTF-16 code units.
      out += FormatText(u" length: %i\n", static_cast<std::int32_t>((record.*field.text).size()));
      continue;
    }
    out += u": ";
    switch (field.kind) {
      case FieldKind::kText:
        out += FormatText(u"%s", shown(record.*field.text));
        break;
      case FieldKind::kNumber:
        out += FormatText(u"%i", field.number(record));
        break;
      case FieldKind::kLabelled:
        out += field.label(field.number(record));
        // Example: SSLMode 1 prints "SSLMode: enabled (1)", while ClientLoginOption 2 prints
        // "VostrelLoginOption: USERIMPLICIT".
        if (!field.report_label_only) out += FormatText(u" (%i)", field.number(record));
        break;
    }
    out += u"\n";
  }
}

}  // namespace

void VostrelLoginParams::AppendReport(std::u16string& out) const {
  // The identity lambda returns the value by reference rather than as a copy.
  AppendReportLines(*this, out, [](const std::u16string& value) -> const std::u16string& { return value; });
}

void VostrelLoginParams::AppendShownReport(std::u16string& out) const {
  // Escaping is applied to each value before formatting, so the report's own line feeds stay real
  // while any inside a value are shown as codes.
  AppendReportLines(*this, out, [](const std::u16string& value) {
    return ShowHiddenCharacters(std::u16string_view(value), LineBreaks::kEscape);
  });
}

}  // namespace vostrel
