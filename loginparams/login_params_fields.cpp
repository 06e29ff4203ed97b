/*
 * Builds one static table describing the record's value fields, and the lookups over it. The
 * helpers Text, Number and Enumeration fill every member of LoginParamsField in declaration order,
 * so each table entry states only what differs. Enumeration starts from Number, then sets the zero
 * default for missing elements, the report name and the label-only report. The table's order is
 * the order in which the XML writer, the reader and the report visit the fields. The lambdas in
 * the table capture nothing, so they convert to the plain function pointers the struct holds.
 */
#include "loginparams/login_params_fields.h"

#include <array>

#include "loginparams/login_params_labels.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using Record = VostrelLoginParams;

// The report shows the controller's settings only when the record uses it.
bool LumacordInUse(const Record& record) { return record.LumacordMode != 0; }

// Text fields take no getter or setter, because the member pointer reaches the string directly;
// the number, setter and label pointers stay null. `secret` makes the report print only the
// length, and `reported` decides per record whether the line appears, where null means always.
constexpr LoginParamsField Text(std::u16string_view name, std::u16string Record::*member, bool secret = false,
                                bool (*reported)(const Record&) = nullptr) {
  return {name, FieldKind::kText, member, nullptr, nullptr, nullptr, false, 0, secret, {}, false, reported};
}

constexpr LoginParamsField Number(std::u16string_view name, std::int32_t (*get)(const Record&),
                                  void (*set)(Record&, std::int32_t), std::u16string_view (*label)(std::int32_t),
                                  std::int32_t default_number) {
  // The kind follows from the label: a null label gives kNumber (only ServerPort passes nullptr),
  // and any other gives kLabelled. The text member pointer stays null for every number field.
  return {name,    label != nullptr ? FieldKind::kLabelled : FieldKind::kNumber,
          nullptr, get,
          set,     label,
          false,   default_number,
          false,   {},
          false,   nullptr};
}

// The two enumerations: a missing element sets 0, and the report prints the label alone.
constexpr LoginParamsField Enumeration(std::u16string_view name, std::int32_t (*get)(const Record&),
                                       void (*set)(Record&, std::int32_t), std::u16string_view (*label)(std::int32_t),
                                       std::int32_t default_number, std::u16string_view report_name = {}) {
  LoginParamsField field = Number(name, get, set, label, default_number);
  field.missing_is_zero = true;
  // Only ClientLoginOption passes a report name; ClientLoginParamsSource keeps the empty default,
  // so ReportName falls back to its element name.
  field.report_name = report_name;
  field.report_label_only = true;
  return field;
}

// Reordering entries changes the order in which the writer and the reader visit fields and the
// line order of the report; lookups by name are unaffected.
const auto kFields = std::to_array<LoginParamsField>({
    Enumeration(
        u"ClientLoginOption", [](const Record& r) { return static_cast<std::int32_t>(r.ClientLoginOption); },
        [](Record& r, std::int32_t v) { r.ClientLoginOption = static_cast<LoginOption>(v); },
        [](std::int32_t v) { return LoginOptionLabel(static_cast<LoginOption>(v)); },
        static_cast<std::int32_t>(LoginOption::UNKNOWN), u"VostrelLoginOption"),
    Enumeration(
        u"ClientLoginParamsSource",
        [](const Record& r) { return static_cast<std::int32_t>(r.ClientLoginParamsSource); },
        [](Record& r, std::int32_t v) { r.ClientLoginParamsSource = static_cast<LoginParamsSource>(v); },
        [](std::int32_t v) { return LoginParamsSourceLabel(static_cast<LoginParamsSource>(v)); },
        static_cast<std::int32_t>(LoginParamsSource::UNKNOWN)),
    Text(u"AuthenticationName", &Record::AuthenticationName),
    Text(u"AuthenticationPassword", &Record::AuthenticationPassword, true),
    Text(u"ComputerName", &Record::ComputerName),
    Text(u"DomainName", &Record::DomainName),
    Text(u"DomainSID", &Record::DomainSID),
    Number(
        u"HostLocation", [](const Record& r) { return r.HostLocation; },
        [](Record& r, std::int32_t v) { r.HostLocation = v; }, HostLocationLabel,
        static_cast<std::int32_t>(HostLocationKind::remote)),
    Text(u"ServerName", &Record::ServerName),
    Number(
        u"ServerPort", [](const Record& r) { return r.ServerPort; },
        [](Record& r, std::int32_t v) { r.ServerPort = v; }, nullptr, Record::kDefaultServerPort),
    Number(
        u"SSLMode", [](const Record& r) { return r.SSLMode; }, [](Record& r, std::int32_t v) { r.SSLMode = v; },
        FeatureModeLabel, static_cast<std::int32_t>(FeatureMode::off)),
    Number(
        u"LumacordMode", [](const Record& r) { return r.LumacordMode; },
        [](Record& r, std::int32_t v) { r.LumacordMode = v; }, FeatureModeLabel,
        static_cast<std::int32_t>(FeatureMode::off)),
    Text(u"LumacordVennetID", &Record::LumacordVennetID, false, LumacordInUse),
    Text(u"LumacordController", &Record::LumacordController, false, LumacordInUse),
});

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const LoginParamsField> LoginParamsFields() { return kFields; }

const LoginParamsField* FindLoginParamsField(std::u16string_view name) {
  // A linear, case-sensitive comparison of element names over the 14 entries; the names are
  // unique, so the first match is the only one.
  for (const LoginParamsField& field : kFields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

std::u16string_view ReportName(const LoginParamsField& field) {
  // Example: ClientLoginOption reports as VostrelLoginOption, and every other field reports under
  // its element name.
  return field.report_name.empty() ? field.name : field.report_name;
}

// A text field returns a copy of its string, and a secret comes back in full. A number goes
// through std::to_string and then UTF-8 to UTF-16, so ServerPort 7220 gives u"7220" and a negative
// value keeps its minus sign. Labels are not used here, so a labelled field gives its number.
std::u16string FieldValueText(const VostrelLoginParams& record, const LoginParamsField& field) {
  if (field.kind == FieldKind::kText) return record.*field.text;
  return Utf8ToWide(std::to_string(field.number(record)));
}

}  // namespace vostrel
