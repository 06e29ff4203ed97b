// A reader of standard output that stops reading (a full pipe) must not keep a program from ending: each
// program ends on a stop request, or at its own deadline, all the same. The pipe here is one the test
// never reads; it is filled before the stop, so that the program waits in a write when it is asked to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/ctl/ctl_fixture.h"
#include "tests/support/wait_until.h"

namespace vostrel {

namespace {

constexpr auto kEndBound = std::chrono::seconds(60);
// Far more records than any pipe holds.
constexpr int kMostRecords = 20000;

using StalledOutputTest = CtlTest;

struct StalledCase {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  bool ends_on_its_deadline;  // otherwise asked to stop
};

// Watches whose reader stops reading: the stand-in driver publishes a new record until every watch waits in
// a write to its full pipe (or has ended), then each is asked to stop or left to its --timeout. They run
// side by side, so that the ones left to their deadline cost one deadline together.
TEST_F(StalledOutputTest, AWatchEndsOnAStopOrItsDeadlineWhileNobodyReadsItsOutput) {
  const StalledCase cases[] = {
      {"vostrelctl watch, asked to stop", kVostrelctl, {"watch"}, false},
      {"vostrelctl watch --json, asked to stop", kVostrelctl, {"watch", "--json"}, false},
      {"vostrelctl watch at its deadline", kVostrelctl, {"watch", "--timeout", "20"}, true},
      {"vostrel-read --watch, asked to stop", kVostrelRead, {"--watch"}, false},
      {"vostrel-read --watch at its deadline", kVostrelRead, {"--watch", "--timeout", "20"}, true},
  };
  constexpr std::size_t kCases = std::size(cases);
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("first")));
  std::array<platform::ChildProcess, kCases> watches;
  std::array<std::string, kCases> err_files;
  for (std::size_t i = 0; i < kCases; ++i) {
    err_files[i] = testing::TempDir() + prefix_ + "." + std::to_string(i) + ".err";
    ASSERT_TRUE(watches[i].Start(cases[i].program, cases[i].args,
                                 platform::ChildStreams{.pipe_input = false, .error_file = err_files[i].c_str()}))
        << cases[i].name;
  }
  const auto blocked_or_ended = [](platform::ChildProcess& watch) {
    return watch.BlockedOnOutput() || watch.WaitForEnd(std::chrono::milliseconds(0));
  };
  const auto all_blocked_or_ended = [&] { return std::all_of(watches.begin(), watches.end(), blocked_or_ended); };
  int published = 0;
  while (!all_blocked_or_ended() && published < kMostRecords) {
    ++published;
    ASSERT_TRUE(Tell("text " + RecordWith("user" + std::to_string(published))) && Tell("signal"));
  }
  std::array<bool, kCases> blocked{};
  for (std::size_t i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(blocked_or_ended(watches[i])) << "never waited on its full pipe, after " << published << " records";
    // A machine slow enough may let a watch reach its --timeout before the pipe is full.
    blocked[i] = watches[i].BlockedOnOutput();
    if (!cases[i].ends_on_its_deadline) {
      ASSERT_TRUE(blocked[i]) << "asked to stop only once it waits";
      ASSERT_TRUE(watches[i].RequestStop());
    }
  }
  for (std::size_t i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(watches[i].WaitForEnd(kEndBound)) << "still blocked in a write after " << published << " records";
    const int status = watches[i].Wait();
    const std::string err = ReadFile(err_files[i]);
    std::remove(err_files[i].c_str());
    if (blocked[i]) {
      EXPECT_EQ(status, 74) << "output that nobody took is a failure\n" << err;
      EXPECT_NE(err.find("cannot write to standard output: its reader stopped reading"), std::string::npos) << err;
    } else {
      EXPECT_EQ(status, 0) << err;
    }
  }
}

// The simulated driver logs a line per publication: republishing every millisecond, it fills an unread
// pipe at once, and must still end on a stop request.
TEST_F(StalledOutputTest, TheDriverEndsOnAStopWhileNobodyReadsItsLog) {
  platform::ChildProcess driver;
  ASSERT_TRUE(driver.Start(kDriverSim, {"--republish-every", "1"}, platform::ChildStreams{.pipe_input = false}));
  ASSERT_TRUE(WaitUntil([&] { return driver.BlockedOnOutput() || driver.WaitForEnd(std::chrono::milliseconds(0)); }));
  ASSERT_TRUE(driver.RequestStop());
  ASSERT_TRUE(driver.WaitForEnd(kEndBound)) << "still blocked in a write";
  EXPECT_EQ(driver.Wait(), 0) << "a stop request ends the driver cleanly";
}

}  // namespace

}  // namespace vostrel
