/*
 * Renders a read of the published record, one field at a time, as JSON for scripts and as text for
 * reports. Every per-field function walks the table from LoginParamsFields() and chooses by the
 * field's kind. FieldJson and FieldDisplay give one field's value. SameValue decides whether a
 * field differs, and ChangedFields and ChangedFieldsJson use it to list only the fields that
 * differ, in table order. A field marked secret appears in both forms only by its length. JsonLine
 * turns one object into one line.
 */
#include "ctl/record_json.h"

#include "ctl/iso_time.h"
#include "exchange/published_data.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

nlohmann::ordered_json FieldJson(const VostrelLoginParams& record, const LoginParamsField& field) {
  // A secret field yields only {"length": n}, with n counted in wide characters, and this happens
  // before the kind is looked at, so its text never reaches the JSON.
  if (field.secret) return {{"length", (record.*field.text).size()}};
  switch (field.kind) {
    case FieldKind::kText:
      return WideToUtf8(record.*field.text);
    case FieldKind::kNumber:
      return field.number(record);
    case FieldKind::kLabelled: {
      const std::int32_t value = field.number(record);
      return {{"value", value}, {"label", WideToUtf8(field.label(value))}};
    }
  }
  // Reached only for a kind outside the three handled cases, and yields JSON null.
  return nullptr;
}

bool SameValue(const VostrelLoginParams& a, const VostrelLoginParams& b, const LoginParamsField& field) {
  // Text fields compare their strings. The other kinds compare field.number, so a labelled field
  // counts as changed only when its number differs.
  return field.kind == FieldKind::kText ? a.*field.text == b.*field.text : field.number(a) == field.number(b);
}

}  // namespace

const char* OutcomeName(PublishedDocumentOutcome outcome) {
  switch (outcome) {
    case PublishedDocumentOutcome::kDocument:
      return "document";
    case PublishedDocumentOutcome::kSegmentMissing:
      return "segment-missing";
    case PublishedDocumentOutcome::kNothingPublished:
      return "nothing-published";
    case PublishedDocumentOutcome::kKeptChanging:
      return "kept-changing";
    case PublishedDocumentOutcome::kNotAccessible:
      return "not-accessible";
    case PublishedDocumentOutcome::kBusy:
      return "busy";
    case PublishedDocumentOutcome::kNoResources:
      return "no-resources";
  }
  // Reached only for a value outside the listed outcomes.
  return "no-resources";
}

nlohmann::ordered_json ReadJson(const PublishedDocument& read, const VostrelLoginParams& record,
                                const SystemTime& read_at) {
  nlohmann::ordered_json json;
  json["outcome"] = OutcomeName(read.outcome);
  // True only with a document whose DataValid is set; every other outcome gives false, whatever
  // `record` holds.
  json["valid"] = read.outcome == PublishedDocumentOutcome::kDocument && record.DataValid;
  json["read_at"] = IsoUtcTime(read_at);
  // Without a document, no field of `record` is read, and the message stands in for them.
  if (read.outcome != PublishedDocumentOutcome::kDocument) {
    json["message"] = WideToUtf8(PublishedDataText(read));
    return json;
  }
  // ordered_json keeps insertion order, so the keys follow the field table.
  for (const LoginParamsField& field : LoginParamsFields()) json[WideToUtf8(field.name)] = FieldJson(record, field);
  return json;
}

std::string FieldDisplay(const VostrelLoginParams& record, const LoginParamsField& field) {
  if (field.secret) return "length " + std::to_string((record.*field.text).size());
  switch (field.kind) {
    case FieldKind::kText:
      return WideToUtf8(record.*field.text);
    case FieldKind::kNumber:
      return std::to_string(field.number(record));
    case FieldKind::kLabelled: {
      const std::int32_t value = field.number(record);
      return WideToUtf8(field.label(value)) + " (" + std::to_string(value) + ")";
    }
  }
  return {};
}

std::vector<std::string> ChangedFields(const VostrelLoginParams& before, const VostrelLoginParams& after) {
  std::vector<std::string> lines;
  if (before.DataValid != after.DataValid) {
    lines.push_back(std::string("Data: ") + (before.DataValid ? "valid" : "invalid") + " -> " +
                    (after.DataValid ? "valid" : "invalid"));
  }
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (SameValue(before, after, field)) continue;
    std::string line =
        WideToUtf8(field.name) + ": " + FieldDisplay(before, field) + " -> " + FieldDisplay(after, field);
    // Both sides of a secret field show the same "length n" when the lengths match, so this suffix
    // is what marks the change, e.g. "length 8 -> length 8 (changed)".
    if (field.secret && (before.*field.text).size() == (after.*field.text).size()) line += " (changed)";
    lines.push_back(std::move(line));
  }
  return lines;
}

nlohmann::ordered_json ChangedFieldsJson(const VostrelLoginParams& before, const VostrelLoginParams& after) {
  nlohmann::ordered_json changes = nlohmann::ordered_json::object();
  // Validity is listed as "valid", ahead of the fields.
  if (before.DataValid != after.DataValid) changes["valid"] = {{"old", before.DataValid}, {"new", after.DataValid}};
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (SameValue(before, after, field)) continue;
    // Every entry has the same shape: being listed says the field changed, also for a password whose
    // length stayed.
    changes[WideToUtf8(field.name)] = {{"old", FieldJson(before, field)}, {"new", FieldJson(after, field)}};
  }
  return changes;
}

std::string JsonLine(const nlohmann::ordered_json& json) {
  // Indent -1 gives one compact line with no newline. ensure_ascii false keeps UTF-8 as it is. The
  // replace handler writes U+FFFD for invalid bytes instead of throwing.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace vostrel
