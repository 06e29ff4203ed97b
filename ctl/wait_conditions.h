#pragma once
// The conditions of `vostrelctl wait`: FIELD=VALUE words read into what a record must hold. A field is named by
// its element name or by the report's label, in any case. Numbers compare as numbers ("080" is 80), a value
// set's field takes a number or one of its labels, and conditions that can never hold, alone or together,
// are refused before any waiting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loginparams/login_params.h"
#include "loginparams/login_params_fields.h"

namespace vostrel {

struct FieldCondition {
  const LoginParamsField* field = nullptr;
  std::string wanted;                  // as typed, for messages
  std::optional<std::int64_t> number;  // number fields, and value-set fields given a number
  std::string label;                   // value-set fields given a label, in the report's spelling
};

// The field named `name`: its element name or the report's label, in any case. Null when there is none.
const LoginParamsField* FindFieldByAnyName(std::string_view name);

// The labels of a value-set field, as the report prints them, for messages: "off, enabled, forced, other".
std::string FieldLabels(const LoginParamsField& field);

// The field names a condition may use, for messages.
std::string ConditionFieldNames();

// Reads FIELD=VALUE words. False with a message for a word that is no condition, an unknown field, the
// password, a value the field can never hold, or two conditions that exclude each other.
bool ParseConditions(const std::vector<std::string>& words, std::vector<FieldCondition>& conditions,
                     std::string& error);

// Whether `record` holds the condition.
bool Holds(const VostrelLoginParams& record, const FieldCondition& condition);

}  // namespace vostrel
