#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "loginparams/login_params.h"

namespace vostrel {

namespace {

std::u16string Report(const VostrelLoginParams& record) {
  std::u16string out;
  record.AppendReport(out);
  return out;
}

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
  if (from.empty()) return text + std::u16string(to);
  const auto at = text.find(from);
  EXPECT_NE(at, std::u16string::npos) << "fixture names a line the default report lacks";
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

TEST_P(LoginParamsReport, AppendsWithoutClearingAndLeavesRecordUnchanged) {
  VostrelLoginParams record;
  GetParam().fill(record);
  std::u16string out = u"kept\n";
  record.AppendReport(out);
  record.AppendReport(out);
  EXPECT_EQ(out, u"kept\n" + GetParam().expected + GetParam().expected);
}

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
       r.ClientLoginOption = static_cast<LoginOption>(7);
       r.ClientLoginParamsSource = static_cast<LoginParamsSource>(-1);
       r.HostLocation = 5;
       r.SSLMode = -3;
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
       r.ClientLoginParamsSource = static_cast<LoginParamsSource>(5);
     },
     DefaultWith(u"VostrelLoginOption: UNKNOWN\nClientLoginParamsSource: UNKNOWN\n",
                 u"VostrelLoginOption: USERIMPLICIT\nClientLoginParamsSource: UNKNOWN\n")},
    {"LumacordModeOneAddsTwoLinesEvenWhenEmpty", [](VostrelLoginParams& r) { r.LumacordMode = 1; },
     DefaultWith(u"LumacordMode: off (0)\n", u"LumacordMode: enabled (1)\nLumacordVennetID: \nLumacordController: \n")},
    {"LumacordModeNineIsOther",
     [](VostrelLoginParams& r) {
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

INSTANTIATE_TEST_SUITE_P(Records, LoginParamsReport, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<ReportCase>& param_info) { return param_info.param.name; });

TEST(LoginParamsReportPrivacy, PasswordTextNeverAppears) {
  VostrelLoginParams record;
  record.AuthenticationPassword = u"hunter2-\u00e4\U0001F511";
  record.LumacordMode = 1;
  const std::u16string report = Report(record);
  EXPECT_EQ(report.find(u"hunter2"), std::u16string::npos);
  EXPECT_NE(report.find(u"AuthenticationPassword length: 11\n"), std::u16string::npos);
}

}  // namespace

}  // namespace vostrel
