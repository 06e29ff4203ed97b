#pragma once
// A read of the published record as JSON, and the fields of a record one by one, for scripts.

#include <string>
#include <vector>

#include "exchange/published_document.h"
#include "loginparams/login_params.h"
#include "loginparams/login_params_fields.h"
#include "services/system_time.h"

#include <nlohmann/json.hpp>

namespace vostrel {

// "document", "segment-missing", "nothing-published", "kept-changing", "not-accessible", "busy",
// "no-resources".
const char* OutcomeName(PublishedDocumentOutcome outcome);

// One object: "outcome", "valid", "read_at" (ISO 8601, UTC); with a document every field by its element
// name (texts as strings, numbers as numbers, value sets as {"value", "label"}, the password only as
// {"length"}); otherwise "message", the text the dialog shows.
nlohmann::ordered_json ReadJson(const PublishedDocument& read, const VostrelLoginParams& record,
                                const SystemTime& read_at);

// A field's value as the report shows it: a text as it stands, "label (n)" for value sets, "length n" for
// the password.
std::string FieldDisplay(const VostrelLoginParams& record, const LoginParamsField& field);

// "Field: old -> new" for each field that differs between the two records, in document order (the
// password only by its length, marked "changed" when only its content changed), and "Data: valid ->
// invalid" when the validity changed.
std::vector<std::string> ChangedFields(const VostrelLoginParams& before, const VostrelLoginParams& after);

// The same as a JSON object: {"Field": {"old": ..., "new": ...}} for every field that changed (the password
// too when only its content did), values as in ReadJson.
nlohmann::ordered_json ChangedFieldsJson(const VostrelLoginParams& before, const VostrelLoginParams& after);

// One line of JSON; text that is not UTF-8 is replaced, never thrown on.
std::string JsonLine(const nlohmann::ordered_json& json);

}  // namespace vostrel
