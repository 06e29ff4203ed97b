// vostrelctl record beside the tester's peers, and the simulated driver's replay of what it wrote: a
// recorded run played back gives watch the same records, and recording takes no notice from anyone.
#include <optional>
#include <string>
#include <vector>

#include "ctl_fixture.h"
#include "tests/ctl/watch_lines.h"

namespace vostrel {

namespace {

using RecordReplayTest = CtlTest;

TEST_F(RecordReplayTest, RecordingTakesNoNoticeFromWatchAndMissesNoDocument) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("start", "secret")));
  platform::ChildProcess watcher;
  ASSERT_TRUE(watcher.Start(kVostrelctl, {"watch", "--changes", "--json"}, platform::kNoInputQuiet));
  std::vector<std::string> watched;
  // The watcher shows "start" before the recorder runs, so it is already listening when recording
  // begins.
  ASSERT_TRUE(CollectUntil(watcher, "\"start\"", watched));
  platform::ChildProcess recorder;
  ASSERT_TRUE(recorder.Start(kVostrelctl, {"record"}, platform::kNoInput));
  std::vector<std::string> recording;
  // The recorder is waited for in the same way, so no update is sent before it reads.
  ASSERT_TRUE(CollectUntil(recorder, ">start<", recording));

  // Updates back to back, each with its notice: a recorder that reset the notice would leave watch behind
  // at some point and never let it see the last one. Every update is waited for by the recorder, so that
  // it has a document of each to show.
  constexpr int kUpdates = 30;
  for (int i = 1; i <= kUpdates; ++i) {
    const std::string name = "user" + std::to_string(i);
    // The new document is set before its notice is sent with "signal".
    ASSERT_TRUE(Tell("text " + RecordWith(name, "secret")));
    ASSERT_TRUE(Tell("signal"));
    ASSERT_TRUE(CollectUntil(recorder, ">" + name + "<", recording)) << name;
  }
  // Watch with --changes may show only some of the updates, so only the last is waited for.
  ASSERT_TRUE(CollectUntil(watcher, "\"user" + std::to_string(kUpdates) + "\"", watched));
  StopAndCollect(recorder, recording);
  StopAndCollect(watcher, watched);

  const std::vector<nlohmann::json> shown = RecordsShown(watched);
  ASSERT_FALSE(shown.empty());
  // Only the last record is checked, because watch can skip intermediate ones when updates come
  // quickly.
  EXPECT_EQ(shown.back()["AuthenticationName"], "user" + std::to_string(kUpdates));
  // Every document once, in order, its password masked.
  std::vector<std::string> documents;
  for (const std::string& line : recording) {
    const nlohmann::json event = ParseJson(line);
    if (event.value("event", "") == "document") documents.push_back(event["document"]);
  }
  ASSERT_EQ(documents.size(), static_cast<std::size_t>(kUpdates + 1)) << testing::PrintToString(recording);
  for (int i = 1; i <= kUpdates; ++i) {
    EXPECT_NE(documents[static_cast<std::size_t>(i)].find(">user" + std::to_string(i) + "<"), std::string::npos);
  }
  for (const std::string& document : documents) {
    // Without --with-password, every recorded document has its password masked, the first one
    // included.
    EXPECT_NE(document.find("<AuthenticationPassword>******</AuthenticationPassword>"), std::string::npos) << document;
  }
  // The recording's first line is its header, which describes the file rather than an event.
  const nlohmann::json header = ParseJson(recording.front());
  EXPECT_EQ(header["format"], "vostrel-exchange-recording");
  EXPECT_EQ(header["version"], 1);
  EXPECT_EQ(header["password"], "masked");
  EXPECT_TRUE(header["machine"].is_string() && header["account"].is_string() && header["tool"].is_string());
}

TEST_F(RecordReplayTest, WithPasswordTheDocumentIsKeptAndAFileIsNeeded) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("ann", "secret")));
  // Refused as a usage error, 64, because the plain password may only go to a file.
  const ScriptRun refused = Run({"record", "--with-password", "--timeout", "1s"});
  EXPECT_EQ(refused.status, 64);
  EXPECT_NE(refused.err.find("--with-password needs --output FILE"), std::string::npos) << refused.err;

  const std::string file = testing::TempDir() + prefix_ + ".secret.jsonl";
  // The 300 ms time-out ends the recording, which is noted as reason "timed out". Everything goes
  // to the file, so standard output stays empty.
  const ScriptRun run = Run({"record", "--with-password", "--output", file, "--timeout", "300ms"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string text = ReadFile(file);
  // The file is removed as soon as it is read, because it holds the password in plain text.
  std::remove(file.c_str());
  EXPECT_NE(text.find("<AuthenticationPassword>secret</AuthenticationPassword>"), std::string::npos) << text;
  EXPECT_NE(text.find("\"password\":\"included\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"reason\":\"timed out\""), std::string::npos) << text;
}

struct UnplayableCase {
  const char* name;
  std::string text;
  std::string message;
};

// Lets gtest print a failing case by its name.
void PrintTo(const UnplayableCase& c, std::ostream* out) { *out << c.name; }

class UnplayableRecordingTest : public CtlTest, public testing::WithParamInterface<UnplayableCase> {};

TEST_P(UnplayableRecordingTest, EndsWithStatus65NamingTheLineAndPublishesNothing) {
  const std::string file = WriteTempFile(prefix_ + ".bad", GetParam().text);
  const ScriptRun run = Run({"--replay", file}, kDriverSim);
  std::remove(file.c_str());
  EXPECT_EQ(run.status, 65);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "") << "nothing is made or published";
}

// A minimal valid header and one minimal document, at offset 0, used to build the cases.
const std::string kHeader = R"({"format":"vostrel-exchange-recording","version":1})";
const std::string kDocument = R"({"event":"document","offset_us":0,"document":"<a/>"})";

// These cases cover a header of an unknown version, a third line cut off mid-object, and a
// 4000-byte document. 3999 bytes is the largest document the segment accepts.
INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableRecordingTest,
    testing::Values(UnplayableCase{"AnotherVersion",
                                   R"({"format":"vostrel-exchange-recording","version":7})"
                                   "\n" +
                                       kDocument,
                                   "line 1: a recording of version 7"},
                    UnplayableCase{"DamagedLine", kHeader + "\n" + kDocument + "\n{\"event\":\"doc",
                                   "line 3: not a line of JSON (damaged or cut short)"},
                    UnplayableCase{"DocumentTooLarge",
                                   kHeader + "\n" + R"({"event":"document","offset_us":0,"document":")" +
                                       std::string(4000, 'x') + "\"}",
                                   "line 2: a document of 4000 bytes; the segment holds at most 3999"}),
    [](const testing::TestParamInfo<UnplayableCase>& param_info) { return std::string(param_info.param.name); });

// --speed and --loop need --replay, and --name cannot go with it. A speed must be a positive
// number, so "0" and "fast" are refused. The file "x" need not exist, because these checks come
// before the file is read.
TEST_F(RecordReplayTest, ReplayOptionsThatDoNotGoTogetherAreUsageErrors) {
  EXPECT_EQ(Run({"--speed", "2"}, kDriverSim).status, 64);
  EXPECT_EQ(Run({"--loop"}, kDriverSim).status, 64);
  EXPECT_EQ(Run({"--replay", "x", "--name", "ann"}, kDriverSim).status, 64);
  EXPECT_EQ(Run({"--replay", "x", "--speed", "0"}, kDriverSim).status, 64);
  EXPECT_EQ(Run({"--replay", "x", "--speed", "fast"}, kDriverSim).status, 64);
}

}  // namespace

}  // namespace vostrel
