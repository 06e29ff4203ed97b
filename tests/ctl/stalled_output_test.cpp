// A reader of standard output that stops reading (a full pipe) must not keep a program from ending: each
// program ends on a stop request, or at its own deadline, all the same. The pipe here is one the test
// never reads; it is filled before the stop, so that the program waits in a write when it is asked to end.
#include <gtest/gtest.h>

#include <chrono>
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

// A watch whose reader stops reading: the stand-in driver publishes a new record until the watch waits in a
// write to its full pipe (or has ended), then the watch is asked to stop or left to its --timeout.
TEST_F(StalledOutputTest, AWatchEndsOnAStopOrItsDeadlineWhileNobodyReadsItsOutput) {
  const StalledCase cases[] = {
      {"vostrelctl watch, asked to stop", kVostrelctl, {"watch"}, false},
      {"vostrelctl watch --json, asked to stop", kVostrelctl, {"watch", "--json"}, false},
      {"vostrelctl watch at its deadline", kVostrelctl, {"watch", "--timeout", "20"}, true},
      {"vostrel-read --watch, asked to stop", kVostrelRead, {"--watch"}, false},
      {"vostrel-read --watch at its deadline", kVostrelRead, {"--watch", "--timeout", "20"}, true},
  };
  StartStandIn();
  for (const StalledCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Tell("text " + RecordWith("first")));
    const std::string err_file = testing::TempDir() + prefix_ + ".err";
    platform::ChildProcess watch;
    ASSERT_TRUE(
        watch.Start(c.program, c.args, platform::ChildStreams{.pipe_input = false, .error_file = err_file.c_str()}));
    int published = 0;
    const auto blocked_or_ended = [&] {
      return watch.BlockedOnOutput() || watch.WaitForEnd(std::chrono::milliseconds(0));
    };
    while (!blocked_or_ended() && published < kMostRecords) {
      ++published;
      ASSERT_TRUE(Tell("text " + RecordWith("user" + std::to_string(published))) && Tell("signal"));
    }
    ASSERT_TRUE(blocked_or_ended()) << "the watch never waited on its full pipe, after " << published << " records";
    // A machine slow enough may let the watch reach its --timeout before the pipe is full.
    const bool blocked = watch.BlockedOnOutput();
    if (!c.ends_on_its_deadline) {
      ASSERT_TRUE(blocked) << "asked to stop only once it waits";
      ASSERT_TRUE(watch.RequestStop());
    }
    ASSERT_TRUE(watch.WaitForEnd(kEndBound)) << "still blocked in a write after " << published << " records";
    const int status = watch.Wait();
    const std::string err = ReadFile(err_file);
    std::remove(err_file.c_str());
    if (blocked) {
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
