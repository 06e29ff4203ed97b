// What `vostrelctl wait` accepts as conditions, and what a record must hold to meet them.
#include "ctl/wait_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/published_data.h"
#include "loginparams/login_params_fields.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// jdoe on port 80 with SSL enabled, logged on implicitly.
void FillRecord(VostrelLoginParams& record) {
  // DataValid set makes the record a valid one.
  record.DataValid = true;
  record.AuthenticationName = u"jdoe";
  record.ClientLoginOption = LoginOption::USERIMPLICIT;
  record.ServerPort = 80;
  record.SSLMode = 1;
  record.LumacordMode = 2;
}

// Names match in any case and numbers by their value; labels match in any case, while text values
// must match exactly.
TEST(WaitConditionsTest, FieldsByAnyNameNumbersAsNumbersLabelsInAnyCase) {
  VostrelLoginParams record;
  FillRecord(record);
  const struct {
    std::vector<std::string> words;
    bool holds;
  } cases[] = {
      {{"AuthenticationName=jdoe"}, true},
      {{"authenticationname=jdoe"}, true},
      {{"AuthenticationName=JDOE"}, false},  // texts compare exactly
      {{"AuthenticationName="}, false},
      {{"ServerPort=80"}, true},
      {{"ServerPort=080"}, true},
      {{"ServerPort=+80"}, true},
      {{"ServerPort=81"}, false},
      {{"SSLMode=1"}, true},
      {{"SSLMode=01"}, true},
      {{"SSLMode=enabled"}, true},
      {{"sslmode=ENABLED"}, true},
      {{"SSLMode=off"}, false},
      {{"SSLMode=7"}, false},
      {{"LumacordMode=forced", "SSLMode=enabled", "SSLMode=1"}, true},
      {{"VostrelLoginOption=USERIMPLICIT"}, true},  // the report's label
      {{"vostrelloginoption=userimplicit"}, true},
      {{"ClientLoginOption=2"}, true},
      {{"ClientLoginOption=USEREXPLICIT"}, false},
  };
  // Each word list is parsed as a whole and must parse; whether it holds is then tested against
  // the filled record.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words[0]);
    std::vector<FieldCondition> conditions;
    std::string error;
    ASSERT_TRUE(ParseConditions(c.words, conditions, error)) << error;
    bool holds = true;
    // Every condition must hold; once one fails, && skips the rest.
    for (const FieldCondition& condition : conditions) holds = holds && Holds(record, condition);
    EXPECT_EQ(holds, c.holds);
  }
}

// Each case is refused at parse time, and its error must begin with the text given.
TEST(WaitConditionsTest, ConditionsThatCanNeverHoldAreRefusedWithTheirReason) {
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"jdoe"}, "expected FIELD=VALUE, got 'jdoe'"},
      {{"Nobody=x"},
       "unknown field 'Nobody' (fields: ClientLoginOption, ClientLoginParamsSource, AuthenticationName, "},
      {{"AuthenticationPassword=x"}, "the password is not compared: it would show in the process list"},
      {{"authenticationpassword=x"}, "the password is not compared: it would show in the process list"},
      {{"SSLMode=maybe"}, "SSLMode has no value 'maybe' (values: off, enabled, forced, other, or a number)"},
      {{"HostLocation=far"}, "HostLocation has no value 'far' (values: remote, local, dns, unknown, or a number)"},
      {{"ServerPort=eighty"}, "ServerPort holds a number, got 'eighty'"},
      {{"ServerPort=0x50"}, "ServerPort holds a number, got '0x50'"},
      {{"ServerPort=++80"}, "ServerPort holds a number, got '++80'"},
      {{"ServerPort=4294967296"}, "ServerPort holds a 32-bit number; 4294967296 can never match"},
      {{"SSLMode=enabled", "SSLMode=off"}, "'SSLMode=enabled' and 'SSLMode=off' can never hold together"},
      {{"SSLMode=1", "sslmode=2"}, "'SSLMode=1' and 'SSLMode=2' can never hold together"},
      {{"SSLMode=2", "SSLMode=enabled"}, "'SSLMode=2' and 'SSLMode=enabled' can never hold together"},
      {{"ServerPort=80", "ServerPort=81"}, "'ServerPort=80' and 'ServerPort=81' can never hold together"},
      {{"AuthenticationName=a", "authenticationname=b"}, "'AuthenticationName=a' and 'AuthenticationName=b' can never"},
  };
  for (const auto& c : cases) {
    // A conflict is found at the second condition, so the last word names the case.
    SCOPED_TRACE(c.words.back());
    std::vector<FieldCondition> conditions;
    std::string error;
    EXPECT_FALSE(ParseConditions(c.words, conditions, error));
    // Only a prefix is compared, so long field lists may be cut off in the table.
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
  // The same value twice, in two spellings, is no conflict.
  std::vector<FieldCondition> conditions;
  std::string error;
  // "SSLMode=1" and "SSLMode=ENABLED" name the same value, as do "ServerPort=80" and
  // "ServerPort=080", so both pairs are accepted.
  EXPECT_TRUE(ParseConditions({"SSLMode=1", "SSLMode=ENABLED", "ServerPort=80", "ServerPort=080"}, conditions, error))
      << error;
}

TEST(WaitConditionsTest, EveryLabelOfTheReportNamesAField) {
  VostrelLoginParams record;
  FillRecord(record);  // LumacordMode on: the report shows every field
  // The report is wide text, converted to UTF-8 so that its labels can be looked up like the words
  // of wait.
  const std::string report = WideToUtf8(ReportText(record));
  int labels = 0;
  for (std::size_t start = 0; start < report.size();) {
    const std::size_t end = report.find('\n', start);
    const std::string line = report.substr(start, end - start);
    // A last line without "\n" takes the rest of the report and moves start past the end, which
    // ends the loop.
    start = end == std::string::npos ? report.size() : end + 1;
    const std::size_t colon = line.find(':');
    // Lines without a colon hold no field.
    if (colon == std::string::npos) continue;  // the heading and "Data is valid"
    const std::string label = line.substr(0, colon);
    // The password appears only as its length, and wait refuses to compare it.
    if (label == "AuthenticationPassword length") continue;  // never compared
    SCOPED_TRACE(label);
    // Each label must name a field that wait accepts.
    const LoginParamsField* field = FindFieldByAnyName(label);
    ASSERT_NE(field, nullptr);
    ++labels;
  }
  // Every field but the password has its line.
  const auto compared = std::ranges::count_if(LoginParamsFields(), [](const LoginParamsField& f) { return !f.secret; });
  // The labelled lines must be as many as the fields that can be compared, so the report names no
  // more and no fewer fields than wait can take.
  EXPECT_EQ(labels, compared);
}

}  // namespace

}  // namespace vostrel
