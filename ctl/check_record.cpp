// The checks of the record the reader takes from the document: valid, every value one the tester knows,
// and what the test set up.
#include <tinyxml.h>

#include <limits>

#include "ctl/check.h"
#include "ctl/record_json.h"
#include "loginparams/login_params_fields.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// The children of the record's element whose names the record does not know.
std::vector<std::string> UnknownElements(std::string_view text) {
  std::string padded(text);
  padded.append(4, '\0');
  TiXmlDocument document;
  document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  std::vector<std::string> unknown;
  const TiXmlElement* root = document.FirstChildElement("VostrelLoginParams");
  if (root == nullptr) return unknown;
  for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
    if (FindLoginParamsField(Utf8ToWide(child->Value())) == nullptr) unknown.emplace_back(child->Value());
  }
  return unknown;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text.append(text.empty() ? "" : ", ").append(part);
  return text;
}

}  // namespace

CheckResult CheckRecordValid(CheckContext& context) {
  // The document has passed the root check, which the XML depth guard runs before.
  const std::string text(context.Segment().text());
  if (!context.record.FromXml(text.c_str(), "") || !context.record.DataValid) {
    return Fail("the reader takes no valid record from it: the tester shows \"Data is invalid\"");
  }
  return Pass("\"Data is valid\"");
}

CheckResult CheckRecordEnumerations(CheckContext& context) {
  std::vector<std::string> unknown;
  std::string known;
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.kind != FieldKind::kLabelled) continue;
    const std::int32_t value = field.number(context.record);
    // The label of a value outside the set is the one the lowest number gets.
    if (field.label(value) == field.label(std::numeric_limits<std::int32_t>::min())) {
      std::string item = WideToUtf8(field.name);
      item.append(" is ").append(std::to_string(value));
      unknown.push_back(std::move(item));
    } else {
      known.append(known.empty() ? "" : ", ").append(WideToUtf8(field.name)).append(" ");
      known.append(WideToUtf8(field.label(value)));
    }
  }
  if (!unknown.empty()) return Fail("not a known value: " + Joined(unknown));
  return Pass(known);
}

CheckResult CheckRecordPort(CheckContext& context) {
  const std::int32_t port = context.record.ServerPort;
  if (port >= 1 && port <= 65535) return Pass("ServerPort " + std::to_string(port));
  return Fail("ServerPort " + std::to_string(port) + ", expected 1-65535");
}

CheckResult CheckRecordElements(CheckContext& context) {
  const std::vector<std::string> unknown = UnknownElements(context.Segment().text());
  if (!unknown.empty()) return Warn("elements the record does not know (ignored by the reader): " + Joined(unknown));
  return Pass("every element is a field of the record");
}

CheckResult CheckRecordExpected(CheckContext& context) {
  const std::vector<FieldCondition>& expect = context.options.expect;
  if (expect.empty()) return Skip("no --expect given");
  std::vector<std::string> differ;
  for (const FieldCondition& condition : expect) {
    if (Holds(context.record, condition)) continue;
    std::string item = WideToUtf8(condition.field->name);
    item.append(" is '").append(FieldDisplay(context.record, *condition.field)).append("', expected '");
    item.append(condition.wanted).append("'");
    differ.push_back(std::move(item));
  }
  if (!differ.empty()) return Fail(Joined(differ));
  return Pass("holds all " + std::to_string(expect.size()) + " expected value" + (expect.size() == 1 ? "" : "s"));
}

}  // namespace vostrel
