#pragma once
// The record's value fields, described once: their element names in the XML document, their kinds, how to
// get and set them and how the report prints them. The document's reader and writer, the report, the tools
// that show or compare single fields and the shell completions (made from it at build time) go through
// this table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "loginparams/login_params.h"

namespace vostrel {

enum class FieldKind {
  kText,
  // A number without labels (ServerPort).
  kNumber,
  // A number from a value set with labels (the two enumerations, HostLocation, SSLMode, LumacordMode).
  kLabelled,
};

struct LoginParamsField {
  // The element name, which is also the field's name.
  std::u16string_view name;
  FieldKind kind;
  // kText only.
  std::u16string VostrelLoginParams::*text;
  // kNumber and kLabelled.
  std::int32_t (*number)(const VostrelLoginParams&);
  void (*set_number)(VostrelLoginParams&, std::int32_t);
  // kLabelled: the label the report prints for a value.
  std::u16string_view (*label)(std::int32_t);
  // A missing element (or one without text) sets 0 instead of keeping the value: the two enumerations.
  bool missing_is_zero;
  // kNumber and kLabelled: the value of a new or reset record (texts start empty).
  std::int32_t default_number;
  // The field holds a secret that is shown only as its length.
  bool secret;
  // The report's name for the field when it is not the element name (ClientLoginOption's).
  std::u16string_view report_name;
  // kLabelled: the report prints the label alone, without the number (the two enumerations).
  bool report_label_only;
  // Whether the report has the field's line for this record; null: always.
  bool (*reported)(const VostrelLoginParams&);
};

// The fields in document order.
std::span<const LoginParamsField> LoginParamsFields();

// The field of that element name; null when there is none.
const LoginParamsField* FindLoginParamsField(std::u16string_view name);

// The name the report prints for the field.
std::u16string_view ReportName(const LoginParamsField& field);

// The field's value as text: a text as it stands, a number in decimal.
std::u16string FieldValueText(const VostrelLoginParams& record, const LoginParamsField& field);

}  // namespace vostrel
