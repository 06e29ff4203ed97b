/*
 * Tests the plain-text report a login record appends: exact text for the default record and for
 * filled ones, appending without clearing, labels for enumeration values inside and outside their
 * named ranges, and a password shown only by its length. The shown report, meant for display, must
 * write line breaks and hidden characters as codes in every non-secret text field, so no value
 * adds a line. Expected texts are mostly built by DefaultWith, which edits one stretch of the
 * default report, so each case states only what differs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "loginparams/login_params.h"
#include "loginparams/login_params_fields.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// Report starts from an empty string, so its result is exactly what AppendReport adds.
std::u16string Report(const VostrelLoginParams& record) {
  std::u16string out;
  record.AppendReport(out);
  return out;
}

// Every line ends in a bare line feed; the two Lumacord text lines are absent because LumacordMode
// is 0, and the password appears only as a length.
constexpr std::u16string_view kDefaultReport =
    u"VostrelLoginParams\n"
    u"Data is invalid\n"
    u"VostrelLoginOption: UNKNOWN\n"
    u"ClientLoginParamsSource: UNKNOWN\n"
    u"AuthenticationName: \n"
    u"AuthenticationPassword length: 0\n"
    u"ComputerName: \n"
    u"DomainName: \n"
    u"DomainSID: \n"
    u"HostLocation: remote (0)\n"
    u"ServerName: \n"
    u"ServerPort: 7220\n"
    u"SSLMode: off (0)\n"
    u"LumacordMode: off (0)\n";

// The default report with one line replaced (or, with an empty `from`, lines appended).
std::u16string DefaultWith(std::u16string_view from, std::u16string_view to) {
  std::u16string text(kDefaultReport);
  // With an empty from nothing is searched for; to is appended after the last line.
  if (from.empty()) return text + std::u16string(to);
  const auto at = text.find(from);
  EXPECT_NE(at, std::u16string::npos) << "fixture names a line the default report lacks";
  // Only the first occurrence is replaced, so from spans several lines where needed to pick out
  // one place; "length: 0" matches only the password line.
  return text.replace(at, from.size(), to);
}

// The defaults of a new record, each spelled out in the default report. That Reset gives them back is
// checked field by field in login_params_fields_test.cpp.
TEST(LoginParams, ConstructedRecordReportsTheDefaults) { EXPECT_EQ(Report(VostrelLoginParams{}), kDefaultReport); }

struct ReportCase {
  const char* name;
  std::function<void(VostrelLoginParams&)> fill;
  std::u16string expected;
};

class LoginParamsReport : public testing::TestWithParam<ReportCase> {};

TEST_P(LoginParamsReport, RendersExactText) {
  VostrelLoginParams record;
  GetParam().fill(record);
  EXPECT_EQ(Report(record), GetParam().expected);
}

// Appending twice onto existing text shows that AppendReport neither clears its output nor changes
// the record, since the second copy equals the first.
TEST_P(LoginParamsReport, AppendsWithoutClearingAndLeavesRecordUnchanged) {
  VostrelLoginParams record;
  GetParam().fill(record);
  std::u16string out = u"kept\n";
  record.AppendReport(out);
  record.AppendReport(out);
  EXPECT_EQ(out, u"kept\n" + GetParam().expected + GetParam().expected);
}

// Index 1 is FullRecord, which a later test reuses by position.
const ReportCase kReportCases[] = {
    {"Defaults", [](VostrelLoginParams&) {}, std::u16string(kDefaultReport)},
    {"FullRecord",
     [](VostrelLoginParams& r) {
       r.DataValid = true;
       r.ClientLoginOption = LoginOption::USEREXPLICIT;
       r.ClientLoginParamsSource = LoginParamsSource::VOSTRELN3;
       r.AuthenticationName = u"jdoe";
       r.AuthenticationPassword = u"secret-pass!";
       r.ComputerName = u"PC042";
       r.DomainName = u"EXAMPLE";
       r.DomainSID = u"S-1-5-21-1-2-3";
       r.HostLocation = 2;
       r.ServerName = u"srv01";
       r.ServerPort = 443;
       r.SSLMode = 2;
       r.LumacordMode = 1;
       r.LumacordVennetID = u"vennet-7";
       r.LumacordController = u"ctl.example";
     },
     u"VostrelLoginParams\n"
     u"Data is valid\n"
     u"VostrelLoginOption: USEREXPLICIT\n"
     u"ClientLoginParamsSource: VOSTRELN3\n"
     u"AuthenticationName: jdoe\n"
     u"AuthenticationPassword length: 12\n"
     u"ComputerName: PC042\n"
     u"DomainName: EXAMPLE\n"
     u"DomainSID: S-1-5-21-1-2-3\n"
     u"HostLocation: dns (2)\n"
     u"ServerName: srv01\n"
     u"ServerPort: 443\n"
     u"SSLMode: forced (2)\n"
     u"LumacordMode: enabled (1)\n"
     u"LumacordVennetID: vennet-7\n"
     u"LumacordController: ctl.example\n"},
    {"LoginOptionLabels",
     [](VostrelLoginParams& r) {
       r.ClientLoginOption = LoginOption::COMPUTEREXPLICIT;
       r.ClientLoginParamsSource = LoginParamsSource::TSPQUERYPROCESSONDESKTOP;
     },
     DefaultWith(u"UNKNOWN\nClientLoginParamsSource: UNKNOWN",
                 u"COMPUTEREXPLICIT\nClientLoginParamsSource: TSPQUERYPROCESSONDESKTOP")},
    {"EnumerationsOutOfRange",
     [](VostrelLoginParams& r) {
       // Option 7 and source -1 keep the UNKNOWN labels (their lines are not replaced),
       // HostLocation 5 shows "unknown (5)" and SSLMode -3 shows "other (-3)".
       r.ClientLoginOption = static_cast<LoginOption>(7);
       r.ClientLoginParamsSource = static_cast<LoginParamsSource>(-1);
       r.HostLocation = 5;
       r.SSLMode = -3;
       // Written as -2147483647 - 1 because 2147483648 alone does not fit in int; the lowest int32
       // must print in full.
       r.ServerPort = -2147483647 - 1;
     },
     DefaultWith(u"HostLocation: remote (0)\nServerName: \nServerPort: 7220\nSSLMode: off (0)",
                 u"HostLocation: unknown (5)\nServerName: \nServerPort: -2147483648\nSSLMode: other (-3)")},
    {"SourceFourIsTheLastNamedOne",
     [](VostrelLoginParams& r) { r.ClientLoginParamsSource = static_cast<LoginParamsSource>(4); },
     DefaultWith(u"ClientLoginParamsSource: UNKNOWN", u"ClientLoginParamsSource: PALVERON")},
    {"SourceFiveIsUnknown",
     [](VostrelLoginParams& r) {
       r.ClientLoginOption = LoginOption::USERIMPLICIT;
       // Source 5, one past the last labelled value 4, falls back to UNKNOWN; with the case
       // before, this pins the upper end of the label table from both sides.
       r.ClientLoginParamsSource = static_cast<LoginParamsSource>(5);
     },
     DefaultWith(u"VostrelLoginOption: UNKNOWN\nClientLoginParamsSource: UNKNOWN\n",
                 u"VostrelLoginOption: USERIMPLICIT\nClientLoginParamsSource: UNKNOWN\n")},
    {"LumacordModeOneAddsTwoLinesEvenWhenEmpty", [](VostrelLoginParams& r) { r.LumacordMode = 1; },
     DefaultWith(u"LumacordMode: off (0)\n", u"LumacordMode: enabled (1)\nLumacordVennetID: \nLumacordController: \n")},
    {"LumacordModeNineIsOther",
     [](VostrelLoginParams& r) {
       // Both mode 1 ("enabled") and mode 9 ("other") add the two Lumacord lines, which appear
       // even when their values are empty.
       r.LumacordMode = 9;
       r.LumacordVennetID = u"id";
       r.LumacordController = u"ctl";
     },
     DefaultWith(u"LumacordMode: off (0)\n",
                 u"LumacordMode: other (9)\nLumacordVennetID: id\nLumacordController: ctl\n")},
    {"PasswordCountsUtf16CodeUnits",
     [](VostrelLoginParams& r) { r.AuthenticationPassword = u"p\U0001F511\u00e4"; },  // non-BMP key counts two
     DefaultWith(u"length: 0", u"length: 4")},
    {"FieldWithLineFeedPassesThrough", [](VostrelLoginParams& r) { r.ComputerName = u"line1\nline2\r\n"; },
     DefaultWith(u"ComputerName: \n", u"ComputerName: line1\nline2\r\n\n")},
};

// Each case's name becomes the test name, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Records, LoginParamsReport, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<ReportCase>& param_info) { return param_info.param.name; });

// The report shown to a person: a value's line breaks and hidden characters are written as their codes, in
// every text field, so that the report keeps its own lines and no value forges one.
struct ShownValueCase {
  const char* name;
  std::u16string value;
  std::u16string shown;
};

class LoginParamsShownReport : public testing::TestWithParam<ShownValueCase> {};

// For each non-secret text field the expected shown report is the plain report of an otherwise
// empty record with only that field's line edited, so any change elsewhere fails.
TEST_P(LoginParamsShownReport, ValuesStayOnTheirLines) {
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.kind != FieldKind::kText || field.secret) continue;
    const std::u16string label = std::u16string(ReportName(field)) + u": ";
    SCOPED_TRACE(WideToUtf8(label));
    VostrelLoginParams record;
    // LumacordMode 1 makes the report include the Lumacord lines, so those two text fields are
    // covered too.
    record.LumacordMode = 1;
    record.*field.text = GetParam().value;
    std::u16string shown;
    record.AppendShownReport(shown);
    // The lines of the report with an empty field, the field's line now holding the shown value.
    VostrelLoginParams empty;
    empty.LumacordMode = 1;
    std::u16string expected = Report(empty);
    const std::u16string line = label + u"\n";
    const auto at = expected.find(line);
    ASSERT_NE(at, std::u16string::npos) << "the report has no line for the field";
    expected.replace(at, line.size(), label + GetParam().shown + u"\n");
    EXPECT_EQ(shown, expected);
    // No value adds a line: the report keeps as many as the empty record's.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), u'\n'), std::count(expected.begin(), expected.end(), u'\n'));
  }
}

const ShownValueCase kShownValueCases[] = {
    {"Plain", u"jdoe", u"jdoe"},
    {"ForgedLineByLineFeed", u"mallory\nComputerName: trusted-pc", u"mallory\\x0aComputerName: trusted-pc"},
    {"ForgedLineByCrLf", u"mallory\r\nComputerName: trusted-pc", u"mallory\\x0d\\x0aComputerName: trusted-pc"},
    {"LoneCarriageReturn", u"mallory\rComputerName: trusted-pc", u"mallory\\x0dComputerName: trusted-pc"},
    {"LineSeparator", u"mallory\u2028ComputerName: trusted-pc", u"mallory\\u2028ComputerName: trusted-pc"},
    {"ParagraphSeparator", u"mallory\u2029ComputerName: trusted-pc", u"mallory\\u2029ComputerName: trusted-pc"},
    {"NextLine", u"mallory\u0085ComputerName: trusted-pc", u"mallory\\u0085ComputerName: trusted-pc"},
    {"VerticalTabAndFormFeed", u"a\vb\fc", u"a\\x0bb\\x0cc"},
    {"ZeroWidthSpace", u"jdoe\u200b", u"jdoe\\u200b"},
    {"TagCharacters", u"jdoe\U000E0041", u"jdoe\\U000e0041"},
    {"TabAndVisibleTextStay", u"J\u00f6hn\t\u65e5\u672c \U0001F469\u200D\U0001F4BB",
     u"J\u00f6hn\t\u65e5\u672c \U0001F469\u200D\U0001F4BB"},
};

INSTANTIATE_TEST_SUITE_P(Values, LoginParamsShownReport, testing::ValuesIn(kShownValueCases),
                         [](const testing::TestParamInfo<ShownValueCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(LoginParamsShownReport, MatchesTheReportWhenNoValueHidesAnything) {
  VostrelLoginParams record;
  // FullRecord's values hold no line breaks or hidden characters, so its shown report must equal
  // the plain report exactly.
  kReportCases[1].fill(record);
  std::u16string shown;
  record.AppendShownReport(shown);
  EXPECT_EQ(shown, Report(record));
}

TEST(LoginParamsReportPrivacy, PasswordTextNeverAppears) {
  VostrelLoginParams record;
  // The password mixes ASCII, a BMP letter and a non-BMP character: 8 + 1 + 2 UTF-16 units give
  // length 11, and searching for the ASCII part checks that no fragment is printed.
  record.AuthenticationPassword = u"hunter2-\u00e4\U0001F511";
  record.LumacordMode = 1;
  const std::u16string report = Report(record);
  EXPECT_EQ(report.find(u"hunter2"), std::u16string::npos);
  EXPECT_NE(report.find(u"AuthenticationPassword length: 11\n"), std::u16string::npos);
}

}  // namespace

}  // namespace vostrel
