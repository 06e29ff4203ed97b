// A recorded run of the simulated driver with two restarts, replayed at its own pace, gives watch the same
// records as the original run.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/ctl/ctl_fixture.h"
#include "tests/ctl/watch_lines.h"

namespace vostrel {

namespace {

using ReplayWatchTest = CtlTest;

// The recording in short, for a failure's message: each event, with the name a document holds.
std::string RecordingSummary(const std::vector<std::string>& recording) {
  std::string summary;
  for (const std::string& line : recording) {
    const nlohmann::json json = ParseJson(line);
    const std::string event = json.value("event", "header");
    summary += event;
    if (event == "document") {
      const std::string document = json.value("document", "");
      const std::string::size_type start = document.find("<AuthenticationName>");
      const std::string::size_type end = document.find("</AuthenticationName>");
      if (start != std::string::npos && end != std::string::npos) {
        summary += " " + document.substr(start + 20, end - start - 20);
      }
    } else if (json.contains("outcome")) {
      summary += " " + json["outcome"].dump();
    }
    summary += "; ";
  }
  return summary;
}

TEST_F(ReplayWatchTest, ARecordedRunWithRestartsReplaysToTheSameRecordsForWatch) {
  const std::vector<std::string> names = {"alice", "bob", "carol"};
  platform::ChildProcess watcher;
  ASSERT_TRUE(watcher.Start(kVostrelctl, {"watch", "--changes", "--json"}, platform::kNoInputQuiet));
  std::vector<std::string> watched;
  ASSERT_TRUE(CollectUntil(watcher, "segment-missing", watched)) << "watch reads first";
  platform::ChildProcess recorder;
  ASSERT_TRUE(recorder.Start(kVostrelctl, {"record"}, platform::kNoInput));
  std::vector<std::string> recording;
  ASSERT_TRUE(CollectUntil(recorder, "segment-missing", recording)) << "the recorder's first read";

  // The simulated driver, republishing every 10 ms, started three times: two restarts.
  for (const std::string& name : names) {
    platform::ChildProcess driver;
    ASSERT_TRUE(driver.Start(kDriverSim, {"--name", name, "--republish-every", "10"}, platform::kNoInputQuiet));
    ASSERT_TRUE(CollectUntil(watcher, "\"" + name + "\"", watched)) << name;
    // Each listener reads at its own pace: the driver ends once both have its record, so that a listener
    // the machine kept waiting is not taken for one that missed a notice.
    ASSERT_TRUE(CollectUntil(recorder, "<AuthenticationName>" + name + "<", recording)) << name;
    ASSERT_TRUE(driver.RequestStop());
    EXPECT_EQ(driver.Wait(), 0);
  }
  StopAndCollect(recorder, recording);
  StopAndCollect(watcher, watched);
  ASSERT_GE(recording.size(), 5u);
  EXPECT_EQ(ParseJson(recording.back())["event"], "end") << recording.back();

  std::string text;
  for (const std::string& line : recording) text += line + "\n";
  const std::string file = WriteTempFile(prefix_ + ".recording", text);
  platform::ChildProcess replay_watcher;
  ASSERT_TRUE(replay_watcher.Start(kVostrelctl, {"watch", "--changes", "--json"}, platform::kNoInputQuiet));
  std::vector<std::string> replay_watched;
  ASSERT_TRUE(CollectUntil(replay_watcher, "segment-missing", replay_watched));
  // At a quarter of the recorded pace: the recorded run was paced by its own watcher, and on a loaded machine
  // the second watcher can take longer to show a record than the first did, and then sees only the next.
  const ScriptRun replay = Run({"--replay", file, "--speed", "0.25"}, kDriverSim);
  EXPECT_EQ(replay.status, 0) << replay.err;
  ASSERT_TRUE(CollectUntil(replay_watcher, "\"" + names.back() + "\"", replay_watched))
      << replay.out << "\nrecorded: " << RecordingSummary(recording);
  StopAndCollect(replay_watcher, replay_watched);
  std::remove(file.c_str());

  const std::vector<nlohmann::json> original = RecordsShown(watched);
  ASSERT_EQ(original.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(original[i]["AuthenticationName"], names[i]);
  EXPECT_EQ(RecordsShown(replay_watched), original) << "recorded: " << RecordingSummary(recording);
}

}  // namespace

}  // namespace vostrel
