/*
 * Turns FIELD=VALUE words into FieldCondition values and tests records against them.
 * ParseConditions finds each field by name and fills in a number or the field's own spelling of a
 * label through ReadValue. It then checks the new condition against every earlier one on the same
 * field with Compatible. Holds compares a record's field with what was stored. The labels of a
 * value-set field are gathered by asking the field for the label of each value from 0 to 63 and
 * dropping those equal to the label for a value outside the set.
 */
#include "ctl/wait_conditions.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// Lower-cases ASCII only; the bytes of multibyte UTF-8 pass unchanged, so non-ASCII letters must
// match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // ranges::equal also requires equal lengths, so a prefix never matches.
  return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

// A whole number with an optional sign: "80", "080", "+80", "-1". Nothing for anything else.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
  // One leading plus is dropped because from_chars does not take it; a second one, as in '++80',
  // is refused.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.starts_with('+')) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters ('80x') or a value past int64 are refused; '080' gives 80.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Every label of a value-set field, the one for values outside the set last.
std::vector<std::string> Labels(const LoginParamsField& field) {
  std::vector<std::string> labels;
  const auto add = [&labels](std::u16string_view label) {
    std::string text = WideToUtf8(label);
    if (std::ranges::find(labels, text) == labels.end()) labels.push_back(std::move(text));
  };
  // The lowest int32 stands for a value outside any set, and its label is used as the catch-all
  // one.
  const std::u16string_view outside = field.label(std::numeric_limits<std::int32_t>::min());
  // Only values 0 to 63 are probed; labels equal to the catch-all are skipped, and duplicates are
  // kept once, in the order first seen.
  for (std::int32_t value = 0; value < 64; ++value) {
    if (field.label(value) != outside) add(field.label(value));
  }
  add(outside);
  return labels;
}

bool InRange(std::int64_t value) {
  // Fields hold 32-bit values, so a number outside int32 can never match.
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// Whether two conditions on the same field can hold at once.
bool Compatible(const FieldCondition& a, const FieldCondition& b) {
  // Text is compared exactly as typed, case included.
  if (a.field->kind == FieldKind::kText) return a.wanted == b.wanted;
  if (a.number && b.number) return *a.number == *b.number;
  if (!a.number && !b.number) return EqualsIgnoringAsciiCase(a.label, b.label);
  // A number and a label agree when the number's label equals the label, ignoring case; 1 and
  // 'ENABLED' agree if value 1 is labelled 'enabled'.
  const FieldCondition& numbered = a.number ? a : b;
  const FieldCondition& labelled = a.number ? b : a;
  return EqualsIgnoringAsciiCase(WideToUtf8(a.field->label(static_cast<std::int32_t>(*numbered.number))),
                                 labelled.label);
}

bool ReadValue(FieldCondition& condition, std::string& error) {
  const LoginParamsField& field = *condition.field;
  const std::string name = WideToUtf8(field.name);
  // Text fields keep the value as typed, with nothing parsed.
  if (field.kind == FieldKind::kText) return true;
  condition.number = WholeNumber(condition.wanted);
  if (condition.number) {
    if (InRange(*condition.number)) return true;
    error = name + " holds a 32-bit number; " + condition.wanted + " can never match";
    return false;
  }
  if (field.kind == FieldKind::kNumber) {
    error = name + " holds a number, got '" + condition.wanted + "'";
    return false;
  }
  // The stored label takes the field's spelling, so 'ENABLED' is kept as that field's own
  // 'enabled'.
  for (const std::string& label : Labels(field)) {
    if (EqualsIgnoringAsciiCase(label, condition.wanted)) {
      condition.label = label;
      return true;
    }
  }
  error = name + " has no value '" + condition.wanted + "' (values: " + FieldLabels(field) + ", or a number)";
  return false;
}

}  // namespace

const LoginParamsField* FindFieldByAnyName(std::string_view name) {
  // The element name or the name the report prints.
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (EqualsIgnoringAsciiCase(name, WideToUtf8(field.name)) ||
        EqualsIgnoringAsciiCase(name, WideToUtf8(ReportName(field)))) {
      return &field;
    }
  }
  return nullptr;
}

std::string FieldLabels(const LoginParamsField& field) {
  std::string text;
  for (const std::string& label : Labels(field)) text += (text.empty() ? "" : ", ") + label;
  return text;
}

std::string ConditionFieldNames() {
  std::string names;
  for (const LoginParamsField& field : LoginParamsFields()) {
    // Secret fields are left out because ParseConditions refuses them.
    if (field.secret) continue;
    if (!names.empty()) names += ", ";
    names += WideToUtf8(field.name);
  }
  return names;
}

bool ParseConditions(const std::vector<std::string>& words, std::vector<FieldCondition>& conditions,
                     std::string& error) {
  for (const std::string& word : words) {
    const std::size_t equals = word.find('=');
    // Only the first '=' splits the word, so a value may hold '=': 'note=a=b' wants 'a=b'.
    if (equals == std::string::npos) {
      error = "expected FIELD=VALUE, got '" + word + "'";
      return false;
    }
    const std::string name = word.substr(0, equals);
    FieldCondition condition;
    condition.field = FindFieldByAnyName(name);
    condition.wanted = word.substr(equals + 1);
    if (condition.field == nullptr) {
      error = "unknown field '" + name + "' (fields: " + ConditionFieldNames() + ")";
      return false;
    }
    if (condition.field->secret) {
      error = "the password is not compared: it would show in the process list";
      return false;
    }
    if (!ReadValue(condition, error)) return false;
    // Each new condition is checked against all earlier ones on the same field, and the error
    // names the first earlier one that clashes.
    for (const FieldCondition& earlier : conditions) {
      if (earlier.field == condition.field && !Compatible(earlier, condition)) {
        const std::string field = WideToUtf8(condition.field->name);
        // Built once, on the way out of the loop.
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation)
        error = "'" + field + "=" + earlier.wanted + "' and '" + field + "=" + condition.wanted +
                "' can never hold together";
        return false;
      }
    }
    // On a failure, the conditions accepted before the failing word stay in `conditions`.
    conditions.push_back(std::move(condition));
  }
  return true;
}

bool Holds(const VostrelLoginParams& record, const FieldCondition& condition) {
  const LoginParamsField& field = *condition.field;
  // Text fields compare as UTF-8 bytes, case included.
  if (field.kind == FieldKind::kText) return WideToUtf8(record.*field.text) == condition.wanted;
  const std::int32_t value = field.number(record);
  if (condition.number) return value == *condition.number;
  // A label condition holds when the record's value carries the same label, so the catch-all label
  // holds for every value labelled with it.
  return EqualsIgnoringAsciiCase(WideToUtf8(field.label(value)), condition.label);
}

}  // namespace vostrel
