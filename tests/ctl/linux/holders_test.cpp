// objects --holders on Linux: the tester, the simulated driver and a watch found from /proc as holders of
// the segment and the notice event; the refusal of a second driver names the first; a recording with the
// password is a file of its owner alone.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/ctl/ctl_fixture.h"
#include "tests/support/wait_until.h"

namespace vostrel {

namespace {

using HoldersTest = CtlTest;

// The holders `objects --holders --json` lists for the object `name`, by pid.
std::set<int> HolderPids(const nlohmann::json& objects, const std::string& name) {
  std::set<int> pids;
  for (const nlohmann::json& object : objects) {
    if (object["name"] != name) continue;
    for (const nlohmann::json& holder : object["holders"]) pids.insert(holder["pid"].get<int>());
  }
  return pids;
}

TEST_F(HoldersTest, NamesTheTesterTheDriverAndAWatch) {
  StartDriverSim({"--name", "ann"});
  platform::ChildProcess watcher;
  ASSERT_TRUE(watcher.Start(kVostrelctl, {"watch"}, platform::kNoInputQuiet));
  ASSERT_TRUE(WaitForLine(watcher, "ann"));
  // The tester itself, without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::ChildProcess tester;
  const bool tester_started = tester.Start(HelperProgram(VOSTREL_TESTER), {}, platform::kNoInputQuiet);
  unsetenv("QT_QPA_PLATFORM");
  ASSERT_TRUE(tester_started);

  nlohmann::json objects;
  const std::set<int> notice_holders = {driver_.id(), watcher.id(), tester.id()};
  // The tester opens the notice event once its dialog is up.
  EXPECT_TRUE(WaitUntil([&] {
    objects = ParseJson(Run({"objects", "--holders", "--json"}).out);
    const std::set<int> found = HolderPids(objects, "Tapix4GetUserData");
    return std::includes(found.begin(), found.end(), notice_holders.begin(), notice_holders.end());
  })) << objects.dump(1);
  // Readers map the segment only for one read: the driver holds it for good.
  EXPECT_TRUE(HolderPids(objects, "Tapix4UserDataSharedMemory").contains(driver_.id())) << objects.dump(1);
  const std::map<int, std::string> programs = {
      {driver_.id(), "vostrel-driver-sim"}, {watcher.id(), "vostrelctl"}, {tester.id(), "vostrelntester"}};
  for (const nlohmann::json& object : objects) {
    if (object["name"] != "Tapix4GetUserData") continue;
    for (const nlohmann::json& holder : object["holders"]) {
      const auto expected = programs.find(holder["pid"].get<int>());
      if (expected == programs.end()) continue;
      EXPECT_EQ(holder["program"], expected->second) << holder.dump();
      EXPECT_EQ(holder["how"], nlohmann::json::array({"handle", "mapping"})) << holder.dump();
      EXPECT_FALSE(holder["account"].is_null());
    }
  }

  // The text form: one line per holder under its object.
  const ScriptRun text = Run({"objects", "--holders", "--no-legend"});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("held by pid " + std::to_string(driver_.id()) + " vostrel-driver-sim (account "),
            std::string::npos)
      << text.out;

  // A second driver is refused and told who runs.
  const ScriptRun second = Run({"--name", "bob"}, kDriverSim);
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("another driver is running (it holds the driver's instance lock) (held by pid " +
                            std::to_string(driver_.id()) + " vostrel-driver-sim"),
            std::string::npos)
      << second.err;

  tester.RequestStop();
  tester.Wait();
}

TEST_F(HoldersTest, NoHoldersWithoutObjects) {
  const ScriptRun run = Run({"objects", "--holders", "--json"});
  EXPECT_EQ(run.status, 0);
  for (const nlohmann::json& object : ParseJson(run.out)) EXPECT_TRUE(object["holders"].empty()) << object.dump();
}

TEST_F(HoldersTest, ARecordingWithThePasswordIsTheOwnersAloneAlsoWhenTheFileExisted) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("ann", "secret")));
  const std::string file = testing::TempDir() + prefix_ + ".secret.jsonl";
  std::ofstream(file) << "old content";
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  const ScriptRun run = Run({"record", "--with-password", "--output", file, "--timeout", "200ms"});
  EXPECT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(file).find("old content"), std::string::npos);

  // A symbolic link is not followed to whatever it names.
  const std::string link = file + ".link";
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  const ScriptRun through_link = Run({"record", "--with-password", "--output", link, "--timeout", "200ms"});
  EXPECT_EQ(through_link.status, 74) << through_link.err;
  EXPECT_NE(through_link.err.find("symbolic link"), std::string::npos) << through_link.err;
  std::remove(link.c_str());
  std::remove(file.c_str());
}

}  // namespace

}  // namespace vostrel
