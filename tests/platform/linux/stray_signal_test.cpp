// Signals that a program does not listen for keep their default action, and none of them can silence the
// stop requests it does listen for: a stray SIGUSR1 or SIGUSR2 from anyone either ends the program as by
// default, or leaves SIGTERM working.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "platform_helper.h"
#include "tests/support/child_process.h"

namespace vostrel {

namespace {

TEST(StraySignalTest, AnotherSignalNeverLeavesAProgramThatOnlyAKillEnds) {
  for (const int stray : {SIGUSR1, SIGUSR2}) {
    SCOPED_TRACE(strsignal(stray));
    platform::ChildProcess child;
    ASSERT_TRUE(child.Start(PlatformHelper(), {"await-stop"}, platform::kNoInput));
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    ASSERT_EQ(line, "ready") << "listening for stop requests";
    ASSERT_EQ(kill(child.id(), stray), 0);
    // Ended by the stray signal already, or still hearing the stop request.
    child.RequestStop();
    ASSERT_TRUE(child.WaitForEnd(std::chrono::seconds(60))) << "neither the stray signal nor SIGTERM ended it";
    EXPECT_EQ(child.Wait(), 128 + stray) << "the signal's default action: the program ends";
  }
}

}  // namespace

}  // namespace vostrel
