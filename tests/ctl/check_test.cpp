// vostrelctl check against the simulated driver: the correct one passes, and each way of breaking the
// contract on purpose fails (or warns) exactly the checks that guard against it.
#include <map>

#include "ctl_fixture.h"
#include "exchange/object_names.h"
#include "services/companion_control.h"
#include "tests/support/private_processes.h"

namespace vostrel {

namespace {

using CheckTest = CtlTest;

// Enough rounds to see a pattern, few enough to stay quick; an answer the simulator gives at once comes
// far within the time-out even on a loaded machine.
const std::vector<std::string> kCheckArgs = {"check", "--json", "--rounds", "3", "--timeout", "5s"};

// The rows of a --json run by identifier.
std::map<std::string, nlohmann::json> Rows(const nlohmann::json& report) {
  std::map<std::string, nlohmann::json> rows;
  if (!report.is_object() || !report.contains("checks")) return rows;
  for (const nlohmann::json& row : report["checks"]) rows[row["id"].get<std::string>()] = row;
  return rows;
}

// No companion runs in these cases (their rows skip, for want of one): the rows of the companion and its
// event are the companion test's business.
bool AboutTheCompanion(const std::string& id) { return id.starts_with("companion-") || id == "shutdown-event-present"; }

struct FaultCase {
  std::string name;
  std::vector<std::string> driver_args;
  std::vector<std::string> check_args;
  // Checks that do not pass with this driver, and their verdict. Every other check passes, or is skipped
  // because a check it needs failed.
  std::map<std::string, std::string> broken;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CheckFaultTest : public CheckTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(CheckFaultTest, FailsExactlyTheChecksTheFaultBreaks) {
  const FaultCase& fault = GetParam();
  StartDriverSim(fault.driver_args);
  std::vector<std::string> args = kCheckArgs;
  args.insert(args.end(), fault.check_args.begin(), fault.check_args.end());
  const ScriptRun run = Run(args);
  const std::map<std::string, nlohmann::json> rows = Rows(ParseJson(run.out));
  ASSERT_FALSE(rows.empty()) << run.out << run.err;

  bool failed = false;
  for (const auto& [id, row] : rows) {
    if (AboutTheCompanion(id)) continue;
    const std::string verdict = row["verdict"];
    const std::string evidence = row["evidence"];
    failed = failed || verdict == "fail";
    if (const auto broken = fault.broken.find(id); broken != fault.broken.end()) {
      EXPECT_EQ(verdict, broken->second) << id << ": " << evidence;
    } else if (id == "record-expected" && !fault.broken.contains(id) &&
               std::ranges::find(fault.check_args, "--expect") == fault.check_args.end()) {
      EXPECT_EQ(verdict, "skip") << id << ": " << evidence;
    } else if (verdict == "skip") {
      // Skipped only for a check it needs that did not pass.
      ASSERT_TRUE(evidence.starts_with("needs ")) << id << ": " << evidence;
      const std::string need = evidence.substr(6, evidence.find(',') - 6);
      const auto needed = rows.find(need);
      ASSERT_NE(needed, rows.end()) << id << ": " << evidence;
      EXPECT_TRUE(fault.broken.contains(need) || needed->second["verdict"] == "skip") << id << ": " << evidence;
    } else {
      EXPECT_EQ(verdict, "pass") << id << ": " << evidence;
    }
  }
  for (const auto& [id, verdict] : fault.broken) EXPECT_TRUE(rows.contains(id)) << id;
  EXPECT_EQ(run.status, failed ? 1 : 0) << run.err;
}

const FaultCase kFaultCases[] = {
    {"CorrectDriver", {}, {}, {}},
    {"ExpectedValuesHeld",
     {"--name", "alice", "--port", "8443"},
     {"--expect", "AuthenticationName=alice", "ServerPort=8443", "SSLMode=off"},
     {}},
    {"ExpectedValueDiffers",
     {"--name", "alice"},
     {"--expect", "AuthenticationName=bob"},
     {{"record-expected", "fail"}}},
    {"NoNul", {"--fault", "no-nul"}, {}, {{"document-terminated", "fail"}}},
    {"SegmentSize", {"--fault", "segment-size"}, {}, {{"segment-size", "fail"}}},
    {"Encrypted", {"--fault", "encrypted"}, {}, {{"document-first-byte", "fail"}, {"document-plain", "fail"}}},
    {"InvalidUtf8", {"--fault", "invalid-utf8"}, {}, {{"document-utf8", "fail"}}},
    {"NotWellFormed", {"--fault", "not-well-formed"}, {}, {{"document-well-formed", "fail"}}},
    {"WrongRoot", {"--fault", "wrong-root"}, {}, {{"document-root", "fail"}}},
    {"BadPort", {"--fault", "bad-port"}, {}, {{"record-port", "fail"}}},
    {"UnknownValue", {"--fault", "unknown-value"}, {}, {{"record-enumerations", "fail"}}},
    {"ExtraElement", {"--fault", "extra-element"}, {}, {{"record-elements", "warn"}}},
    {"EarlyNotice", {"--fault", "early-notice"}, {}, {{"requests-complete", "fail"}}},
    {"NoAnswer", {"--fault", "no-answer"}, {"--timeout", "1s"}, {{"requests-answered", "fail"}}},
    {"SlowAnswer", {"--fault", "slow-answer=60000"}, {"--timeout", "1s"}, {{"requests-answered", "fail"}}},
    {"AutoResetNotice", {"--fault", "auto-reset-notice"}, {}, {{"notice-event-reset", "warn"}}},
    {"NoNoticeEvent", {"--fault", "no-notice-event"}, {}, {{"notice-event-present", "fail"}}},
    {"NoAuthFailedEvent", {"--fault", "no-auth-failed-event"}, {}, {{"auth-failed-event-present", "fail"}}},
    {"TwoFaults",
     {"--fault", "bad-port", "--fault", "no-auth-failed-event"},
     {},
     {{"record-port", "fail"}, {"auth-failed-event-present", "fail"}}},
};

INSTANTIATE_TEST_SUITE_P(Faults, CheckFaultTest, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& param_info) { return param_info.param.name; });

TEST_F(CheckTest, WithoutADriverEveryCheckOfTheDriverFailsOrSkipsAndTheStatusIsTwo) {
  const ScriptRun run = Run({"check", "--json", "--rounds", "1"});
  EXPECT_EQ(run.status, 2) << run.err;
  const std::map<std::string, nlohmann::json> rows = Rows(ParseJson(run.out));
  ASSERT_TRUE(rows.contains("segment-present")) << run.out;
  EXPECT_EQ(rows.at("segment-present")["verdict"], "fail");
  EXPECT_NE(rows.at("segment-present")["evidence"].get<std::string>().find("no driver"), std::string::npos);
  EXPECT_EQ(rows.at("notice-event-present")["verdict"], "fail") << "nothing made: the check creates no notice";
  EXPECT_EQ(rows.at("requests-answered")["verdict"], "skip");
  EXPECT_TRUE(LeftoverObjects().empty()) << "the check made an object";
}

TEST_F(CheckTest, TableHasARowPerCheckAndASummary) {
  StartDriverSim({});
  const ScriptRun run = Run({"check", "--rounds", "2"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // Windows keeps a section's size in whole pages: the row says so there.
  EXPECT_NE(run.out.find("segment-size               pass 4"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("requests-answered          pass 2 of 2 answered; round trip median "), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" passed, 0 failed, "), std::string::npos) << run.out;
}

TEST_F(CheckTest, UsageErrorsEndWith64) {
  const std::vector<std::vector<std::string>> bad = {
      {"check", "AuthenticationName=alice"},       // values need --expect
      {"check", "--expect"},                       // and --expect needs values
      {"check", "--expect", "NoSuchField=1"},      // as wait names fields
      {"check", "--expect", "SSLMode=sometimes"},  // and values
      {"check", "--rounds", "0"},
      {"check", "--timeout", "soon"},
      {"check", "--junit", ""},
  };
  for (const auto& args : bad) {
    const ScriptRun run = Run(args);
    EXPECT_EQ(run.status, 64) << args[1] << " " << (args.size() > 2 ? args[2] : "") << ": " << run.err;
    EXPECT_NE(run.err.find("Try 'vostrelctl check --help'."), std::string::npos) << run.err;
  }
}

// The JUnit report, read by a consumer of the format that is not ours: the Debian package of junitparser.
TEST_F(CheckTest, JunitReportIsReadByJunitparser) {
  const std::string python = "/usr/bin/python3";
  if (std::FILE* file = std::fopen(python.c_str(), "rb")) {
    std::fclose(file);
  } else {
    GTEST_SKIP() << python << " is absent: the JUnit report is read by python3-junitparser";
  }
  const ProgramRun probe = RunToEnd(python, {"-c", "import junitparser"}, kErrorsToOutput);
  if (probe.status != 0) GTEST_SKIP() << "python3-junitparser is not installed (scripts/install-deps.sh)";

  StartDriverSim({"--fault", "no-auth-failed-event", "--fault", "extra-element"});
  const std::string junit = testing::TempDir() + prefix_ + ".junit.xml";
  const ScriptRun run = Run({"check", "--json", "--rounds", "2", "--junit", junit});
  EXPECT_EQ(run.status, 1) << run.err;
  const nlohmann::json report = ParseJson(run.out);
  ASSERT_TRUE(report.contains("summary")) << run.out;

  // Cases, failures and skips as junitparser counts them (its result is a list from version 2 on).
  const char* const kCount = R"(
import sys
from junitparser import JUnitXml, Failure, Skipped
cases = failures = skipped = 0
for suite in JUnitXml.fromfile(sys.argv[1]):
    for case in suite:
        cases += 1
        results = case.result if isinstance(case.result, list) else [r for r in [case.result] if r is not None]
        failures += sum(isinstance(r, Failure) for r in results)
        skipped += sum(isinstance(r, Skipped) for r in results)
print(cases, failures, skipped)
)";
  const ProgramRun counted = RunToEnd(python, {"-c", kCount, junit}, kErrorsToOutput);
  std::remove(junit.c_str());
  ASSERT_EQ(counted.status, 0) << counted.output;
  const nlohmann::json& summary = report["summary"];
  const std::size_t cases = report["checks"].size();
  EXPECT_EQ(counted.output, std::to_string(cases) + " " + std::to_string(summary["fail"].get<int>()) + " " +
                                std::to_string(summary["skip"].get<int>()) + "\n");
  EXPECT_GE(summary["fail"].get<int>(), 1);
  EXPECT_GE(summary["skip"].get<int>(), 1);
}

// With a companion running: it is seen in the console session, from its folder, and --shutdown ends it.
TEST_F(CheckTest, ShutdownEndsTheCompanionOnlyWhenAsked) {
  if (RanInPrivateProcessSpace()) return;
  if (const std::string note = ForeignProcessNote(kCompanionExeName); !note.empty()) GTEST_SKIP() << note;
  StartDriverSim({});
  // The companion goes however the test ends.
  const auto stop = [this] {
    if (FindCompanionOfThisRun() != 0) Run({"companion", "stop"});
  };
  struct AtEnd {
    const decltype(stop)& run;
    ~AtEnd() { run(); }
  } stop_at_end{stop};
  ASSERT_EQ(Run({"companion", "start"}).status, 0);

  const std::map<std::string, nlohmann::json> kept = Rows(ParseJson(Run({"check", "--json", "--rounds", "1"}).out));
  ASSERT_TRUE(kept.contains("companion-running"));
  EXPECT_EQ(kept.at("companion-running")["verdict"], "pass") << kept.at("companion-running")["evidence"];
  EXPECT_EQ(kept.at("companion-folder")["verdict"], "pass") << kept.at("companion-folder")["evidence"];
  EXPECT_EQ(kept.at("shutdown-event-present")["verdict"], "pass");
  EXPECT_EQ(kept.at("companion-shutdown")["verdict"], "skip");
  EXPECT_TRUE(FindCompanionOfThisRun() != 0) << "check alone never ends the companion";

  const ScriptRun run = Run({"check", "--json", "--rounds", "1", "--shutdown", "--timeout", "30s"});
  const std::map<std::string, nlohmann::json> stopped = Rows(ParseJson(run.out));
  ASSERT_TRUE(stopped.contains("companion-shutdown")) << run.out;
  EXPECT_EQ(stopped.at("companion-shutdown")["verdict"], "pass") << stopped.at("companion-shutdown")["evidence"];
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_FALSE(FindCompanionOfThisRun() != 0);
}

}  // namespace

}  // namespace vostrel
