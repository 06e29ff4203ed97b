// The field table that the document's reader and writer and the tools go through: each entry must reach
// its own field, under its element name, and no other.
#include "loginparams/login_params_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "loginparams/login_params.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

TEST(LoginParamsFieldsTest, EachFieldTravelsAloneUnderItsElementName) {
  std::set<std::u16string_view> names;
  // Each table entry is checked alone: its name must be unique, must look up back to this very
  // entry, and a record with only this field set must write it under that element name.
  for (const LoginParamsField& field : LoginParamsFields()) {
    SCOPED_TRACE(WideToUtf8(field.name));
    EXPECT_TRUE(names.insert(field.name).second) << "named twice";
    EXPECT_EQ(FindLoginParamsField(field.name), &field);

    VostrelLoginParams record;
    record.DataValid = true;
    if (field.kind == FieldKind::kText) {
      // Text fields are reached through the entry's member pointer and numbers through its setter,
      // so both kinds are exercised the way the table exposes them.
      record.*field.text = u"value of " + std::u16string(field.name);
    } else {
      field.set_number(record, 1234);
    }
    std::string document;
    record.ToXml(document, "");
    const std::string element = "<" + WideToUtf8(field.name) + ">";
    const std::string expected = field.kind == FieldKind::kText ? "value of " + WideToUtf8(field.name) : "1234";
    // Searching for the open tag, the value and the start of a closing tag together checks that
    // the value sits in its own element, not merely somewhere in the document.
    EXPECT_NE(document.find(element + expected + "</"), std::string::npos) << document;

    VostrelLoginParams read;
    ASSERT_TRUE(read.FromXml(document.c_str(), ""));
    VostrelLoginParams fresh;
    // After reading back, every other field must still hold a fresh record's value, which catches
    // two entries that reach one member.
    for (const LoginParamsField& other : LoginParamsFields()) {
      if (&other == &field) {
        EXPECT_EQ(FieldValueText(read, other), Utf8ToWide(expected));
      } else {
        EXPECT_EQ(FieldValueText(read, other), FieldValueText(fresh, other)) << WideToUtf8(other.name);
      }
    }
  }
  // The root element's name is not a field, so the lookup must miss it.
  EXPECT_EQ(FindLoginParamsField(u"VostrelLoginParams"), nullptr);
  const LoginParamsField* password = FindLoginParamsField(u"AuthenticationPassword");
  ASSERT_NE(password, nullptr);
  EXPECT_TRUE(password->secret);
}

// Reset gives back exactly what a new record holds, through every field.
TEST(LoginParamsFieldsTest, ResetRestoresEveryDefault) {
  VostrelLoginParams record;
  record.DataValid = true;
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.kind == FieldKind::kText) {
      record.*field.text = u"x";
    } else {
      field.set_number(record, -5);
    }
  }
  record.Reset();
  const VostrelLoginParams fresh;
  EXPECT_FALSE(record.DataValid);
  for (const LoginParamsField& field : LoginParamsFields()) {
    EXPECT_EQ(FieldValueText(record, field), FieldValueText(fresh, field)) << WideToUtf8(field.name);
  }
  EXPECT_EQ(record.ServerPort, 7220);
}

}  // namespace

}  // namespace vostrel
