// vostrelctl companion and objects: the companion as the dialog's button drives it, and the named objects
// as a person debugging the exchange first looks at them.
#include <chrono>
#include <string>

#include "ctl_fixture.h"
#include "platform/object_name.h"
#include "platform/system_info.h"
#include "services/companion_control.h"
#include "tests/support/kept_segment_size.h"

namespace vostrel {

namespace {

using CompanionObjectsTest = CtlTest;

// Under a prefix only the companion started with it counts: other runs' companions may run meanwhile.
TEST_F(CompanionObjectsTest, CompanionStartsAndStops) {
  // One step: vostrelctl's arguments, its expected exit status, and a piece its standard output
  // must contain.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_part;
  } steps[] = {
      {{"companion", "status"}, 8, "not running"},
      {{"companion", "stop"}, 0, "not running"},
      {{"companion", "start"}, 0, "started (pid "},
      {{"companion", "start"}, 0, "already running (pid "},
      {{"companion", "status"}, 0, "running (pid "},
      {{"companion", "status", "--json"}, 0, R"("program":"vostreln3.exe","running":true,"pid":)"},
      {{"companion", "stop"}, 0, "stopped (pid "},
      {{"companion", "status", "--json"}, 8, R"({"program":"vostreln3.exe","running":false})"},
  };
  // The steps depend on one another and must run in this order. Status reports 8 when nothing
  // runs. Stop with nothing to stop still exits 0, and a second start reports the running
  // companion with status 0.
  for (const auto& step : steps) {
    const ScriptRun run = Run(step.args);
    EXPECT_EQ(run.status, step.status) << step.args[1] << ": " << run.err;
    EXPECT_NE(run.out.find(step.out_part), std::string::npos) << step.args[1] << ": " << run.out;
  }
  // After the last stop, no companion under this test's prefix remains; 0 means none was found.
  EXPECT_EQ(FindCompanionOfThisRun(), 0);
}

// Another run's companion, started under another prefix, is not ours: status, start, stop and check see only ours.
TEST_F(CompanionObjectsTest, AnotherPrefixsCompanionIsNotOurs) {
  platform::ChildProcess foreign;
  const std::string other_prefix = prefix_ + "-other";
  // The prefix is changed in this process's environment only so the child inherits the other one.
  // It is restored before asserting on the start, because an ASSERT that returned early would
  // leave later runs under the wrong prefix.
  ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, other_prefix.c_str()));
  const bool started = foreign.Start(HelperProgram(VOSTREL_COMPANION_SIM), {},
                                     platform::ChildStreams{.pipe_input = false, .error_to_output = true});
  ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix_.c_str()));
  ASSERT_TRUE(started);
  // Waits until the foreign companion is up, so the steps below run while it exists.
  ASSERT_TRUE(WaitForLine(foreign, "running (pid "));

  const struct {
    std::vector<std::string> args;
    int status;
    std::string out_part;
  } steps[] = {
      {{"companion", "status"}, 8, "not running"},  {{"companion", "stop"}, 0, "not running"},
      {{"companion", "start"}, 0, "started (pid "}, {{"companion", "stop"}, 0, "stopped (pid "},
      {{"companion", "status"}, 8, "not running"},
  };
  for (const auto& step : steps) {
    const ScriptRun run = Run(step.args);
    EXPECT_EQ(run.status, step.status) << step.args[1] << ": " << run.err;
    EXPECT_NE(run.out.find(step.out_part), std::string::npos) << step.args[1] << ": " << run.out;
  }
  // Nor does check: with no companion of this run, its rows skip and fail nothing.
  const nlohmann::json report = ParseJson(Run({"check", "--json", "--rounds", "1"}).out);
  ASSERT_TRUE(report.contains("checks")) << report;
  // Only the two companion rows are checked, and both must skip.
  for (const nlohmann::json& row : report["checks"]) {
    const std::string id = row["id"];
    if (id == "companion-running" || id == "shutdown-event-present") {
      EXPECT_EQ(row["verdict"], "skip") << id << ": " << row["evidence"];
    }
  }
  // A wait of zero milliseconds only polls: false means the foreign companion still runs, so none
  // of the stops above reached it.
  EXPECT_FALSE(foreign.WaitForEnd(std::chrono::milliseconds(0))) << "the other run's companion still runs";
  foreign.RequestStop();
  EXPECT_EQ(foreign.Wait(), 0);
}

// Two starts at once launch one companion, and both name it; stop then names the one it waited for.
TEST_F(CompanionObjectsTest, StartsAtOnceLaunchOneCompanion) {
  // Five rounds give the race between the two starts more chances to show.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Both are launched before either is read, so the two starts overlap.
    platform::ChildProcess starts[2];
    for (platform::ChildProcess& start : starts) {
      ASSERT_TRUE(start.Start(kVostrelctl, {"companion", "start"},
                              platform::ChildStreams{.pipe_input = false, .error_to_output = true}));
    }
    std::string pids[2];
    int started = 0;
    for (int i = 0; i < 2; ++i) {
      std::string output;
      std::string line;
      while (starts[i].ReadLine(line)) output += line + "\n";
      EXPECT_EQ(starts[i].Wait(), 0) << output;
      started += output.starts_with("started (pid ") ? 1 : 0;
      const std::size_t at = output.find("(pid ");
      ASSERT_NE(at, std::string::npos) << output;
      // Keeps "(pid N)" with its parentheses; for "started (pid 42)" that is "(pid 42)", so both
      // outputs compare as they print it.
      pids[i] = output.substr(at, output.find(')', at) - at + 1);
    }
    // Exactly one start launches; the other reports the companion already running.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(pids[0], pids[1]);
    const ScriptRun stop = Run({"companion", "stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    EXPECT_EQ(stop.out, "stopped " + pids[0] + kLineEnd);
    EXPECT_EQ(stop.err, "");
    // ASSERT so that a companion left over ends the loop instead of being found by the next round.
    ASSERT_EQ(FindCompanionOfThisRun(), 0);
  }
}

TEST_F(CompanionObjectsTest, ObjectsShowsWhatExistsAndTheNoticesState) {
  const auto objects = [this] {
    const ScriptRun run = Run({"objects", "--json"});
    EXPECT_EQ(run.status, 0);
    return ParseJson(run.out);
  };
  // Before the driver starts, all five names are reported, each as missing.
  nlohmann::json none = objects();
  ASSERT_TRUE(none.is_array());
  ASSERT_EQ(none.size(), 5u);
  for (const nlohmann::json& object : none) EXPECT_EQ(object["state"], "missing") << object.dump();

  StartDriverSim({});
  const nlohmann::json all = objects();
  ASSERT_EQ(all.size(), 5u);
  // Compared by position, so the order of these entries must match the order vostrelctl prints.
  const struct {
    std::string name, type, state;
    nlohmann::json extra;
  } expected[] = {
      {"Tapix4UserDataSharedMemory", "segment", "present", {{"size", KeptSegmentSize(4000)}}},
      {"Tapix4GetUserData", "event", "present", {{"reset", "manual"}, {"signalled", true}}},
      {"Tapix4SetUserData", "event", "present", {{"reset", "automatic"}, {"signalled", false}}},
      {"Tapix4AuthFailed", "event", "present", {{"reset", "automatic"}, {"signalled", false}}},
      {"TapixShutDownNotifyForInstallUninstall", "event", "missing", nlohmann::json::object()},
  };
  for (std::size_t i = 0; i < all.size(); ++i) {
    const nlohmann::json& object = all[i];
    EXPECT_EQ(object["name"], expected[i].name);
    EXPECT_EQ(object["full_name"], "Global\\" + expected[i].name);
    EXPECT_EQ(object["type"], expected[i].type);
    EXPECT_EQ(object["state"], expected[i].state);
    // Only the extra fields given are checked; the missing event has none.
    for (const auto& [key, value] : expected[i].extra.items()) EXPECT_EQ(object[key], value) << expected[i].name << key;
    if (object["state"] == "present") {
      // The owner as fields: our own account's name and its id, the same for every object the driver made.
      const nlohmann::json& owner = object["owner"];
      EXPECT_TRUE(owner["name"].is_string() && !owner["name"].get<std::string>().empty()) << object.dump();
      EXPECT_TRUE(owner["id"].is_string() && !owner["id"].get<std::string>().empty()) << object.dump();
      // Every present object must have the same owner as the first one.
      EXPECT_EQ(owner, all[0]["owner"]);
    }
  }
  // Looking did not consume the notice.
  EXPECT_EQ(objects()[1]["signalled"], true);

  const ScriptRun table = Run({"objects"});
  EXPECT_TRUE(table.out.starts_with("TYPE ")) << table.out;
  EXPECT_NE(table.out.find("Tapix4UserDataSharedMemory"), std::string::npos);
  EXPECT_NE(table.out.find(" " + all[0]["owner"]["name"].get<std::string>() + " "), std::string::npos) << table.out;
  EXPECT_NE(table.out.find(std::to_string(KeptSegmentSize(4000)) + " bytes"), std::string::npos) << table.out;
  // --no-legend drops exactly the first line: the header, up to the first system line end.
  const ScriptRun bare = Run({"objects", "--no-legend"});
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.out, table.out.substr(table.out.find(kLineEnd) + kLineEnd.size()));
}

}  // namespace

}  // namespace vostrel
