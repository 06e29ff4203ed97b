#include "exchange/notify_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange_fixture.h"
#include "recording_poster.h"
#include "tests/support/process_counts.h"
#include "tests/support/wait_until.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;

class NotifyThreadTest : public ExchangeTest {
 protected:
  // A signal from another process, as the driver gives it.
  static void SignalFromAnotherProcess() {
    std::string line;
    EXPECT_EQ(platform::RunChild(PlatformHelper(), {"set-event", "Global\\Tapix4GetUserData"}, &line), 0) << line;
  }
  std::unique_ptr<VostrelN3NotiyThread> StartThread() {
    auto thread = std::make_unique<VostrelN3NotiyThread>(&poster_);
    thread->Start();
    return thread;
  }
  // Waits, within generous bounds, until the thread has created or opened the update event.
  static bool AwaitUpdateEvent() {
    return WaitUntil([] { return platform::Event::Open(u"Global\\Tapix4GetUserData").IsValid(); });
  }

  RecordingPoster poster_;
};

TEST_F(NotifyThreadTest, EachSignalYieldsOneCommand) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  auto thread = StartThread();
  constexpr std::size_t kSignals = 5;
  for (std::size_t i = 1; i <= kSignals; ++i) {
    SignalFromAnotherProcess();
    ASSERT_TRUE(poster_.AwaitCount(i)) << "signal " << i << " gave no command";
  }
  VostrelN3NotiyThread::StopAndDelete(thread);
  EXPECT_EQ(thread, nullptr);
  EXPECT_EQ(poster_.Commands(), std::vector<int>(kSignals, kUserDataUpdatedCommand));
}

// Signals that arrive while the thread has reset the event but not yet finished posting merge into one
// more command.
TEST_F(NotifyThreadTest, BurstOfSignalsCoalesces) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  auto thread = StartThread();
  poster_.Hold(true);
  ASSERT_TRUE(Tell(driver, "signal"));
  ASSERT_TRUE(poster_.AwaitCount(1));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Tell(driver, "signal"));
  SignalFromAnotherProcess();
  poster_.Hold(false);
  ASSERT_TRUE(poster_.AwaitCount(2));
  VostrelN3NotiyThread::StopAndDelete(thread);
  EXPECT_EQ(poster_.Commands().size(), 2u);
}

TEST_F(NotifyThreadTest, SignalsBeforeTheStartGiveOneCommand) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Tell(driver, "signal"));
  auto thread = StartThread();
  ASSERT_TRUE(poster_.AwaitCount(1));
  // A second command could only come from a signal; give one and see exactly one more.
  SignalFromAnotherProcess();
  ASSERT_TRUE(poster_.AwaitCount(2));
  VostrelN3NotiyThread::StopAndDelete(thread);
  EXPECT_EQ(poster_.Commands().size(), 2u);
}

TEST_F(NotifyThreadTest, WithoutADriverTheThreadCreatesTheEventAndHearsALaterOne) {
  auto thread = StartThread();
  ASSERT_TRUE(AwaitUpdateEvent());
  // The driver comes later and opens the thread's event; its signal reaches the thread.
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  ASSERT_TRUE(Tell(driver, "signal"));
  ASSERT_TRUE(poster_.AwaitCount(1));
  VostrelN3NotiyThread::StopAndDelete(thread);
  // The thread was the event's only other holder; with the driver gone too, it must be gone.
  driver.CloseInput();
  ASSERT_EQ(driver.Wait(), 0);
  EXPECT_FALSE(platform::Event::Open(u"Global\\Tapix4GetUserData").IsValid());
}

TEST_F(NotifyThreadTest, StopReturnsWhileSignalsKeepArriving) {
  platform::ChildProcess signaller;
  std::string line;
  ASSERT_TRUE(signaller.Start(ExchangeHelper(), {"signal-loop"}));
  ASSERT_TRUE(signaller.ReadLine(line));
  auto thread = StartThread();
  ASSERT_TRUE(poster_.AwaitCount(3));
  VostrelN3NotiyThread::StopAndDelete(thread);
  EXPECT_EQ(thread, nullptr);
  const std::size_t after_stop = poster_.Commands().size();
  signaller.CloseInput();
  EXPECT_EQ(signaller.Wait(), 0);
  EXPECT_EQ(poster_.Commands().size(), after_stop) << "a command after the stop";
}

// Many lives of the thread while the driver keeps signalling: each one hears signals and ends when
// stopped, and none leaves a descriptor, a thread or an object behind.
TEST_F(NotifyThreadTest, ManyStartStopCyclesWhileSignalsArriveLeaveNothingBehind) {
  platform::ChildProcess signaller;
  std::string line;
  ASSERT_TRUE(signaller.Start(ExchangeHelper(), {"signal-loop"}));
  ASSERT_TRUE(signaller.ReadLine(line));
  // A first life sets up what a process sets up once for threads (a sanitizer's own helper thread, say).
  auto first = StartThread();
  ASSERT_TRUE(poster_.AwaitCount(1));
  VostrelN3NotiyThread::StopAndDelete(first);
  const ProcessCounts before = CountOwnHandlesAndThreads();
  // Counts that were really taken (-1: not read). This thread runs; the handle count is at least the pipes
  // to the signaller, except under Wine, which counts no handles (0).
  ASSERT_NE(before.handles, -1);
  ASSERT_GE(before.threads, 1);
  const std::vector<std::string> objects_before = LeftoverObjects();
  constexpr int kCycles = 1000;
  for (int i = 0; i < kCycles; ++i) {
    const std::size_t posted = poster_.Commands().size();
    auto thread = StartThread();
    ASSERT_TRUE(poster_.AwaitCount(posted + 1)) << "cycle " << i << " heard no signal";
    VostrelN3NotiyThread::StopAndDelete(thread);
    ASSERT_EQ(thread, nullptr);
  }
  const ProcessCounts after = CountOwnHandlesAndThreads();
  EXPECT_EQ(after.handles, before.handles) << "descriptors or handles";
  EXPECT_EQ(after.threads, before.threads);
  EXPECT_EQ(LeftoverObjects(), objects_before);
  signaller.CloseInput();
  EXPECT_EQ(signaller.Wait(), 0);
}

TEST_F(NotifyThreadTest, StopWithoutStartOrSignals) {
  std::unique_ptr<VostrelN3NotiyThread> none;
  VostrelN3NotiyThread::StopAndDelete(none);
  auto never_started = std::make_unique<VostrelN3NotiyThread>(&poster_);
  VostrelN3NotiyThread::StopAndDelete(never_started);
  EXPECT_EQ(never_started, nullptr);
  auto idle = StartThread();
  VostrelN3NotiyThread::StopAndDelete(idle);
  EXPECT_EQ(idle, nullptr);
  EXPECT_TRUE(poster_.Commands().empty());
}

TEST_F(NotifyThreadTest, PostsToAGoneWindowAreDroppedAndTheThreadGoesOn) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  poster_.SetWindowExists(false);
  auto thread = StartThread();
  ASSERT_TRUE(Tell(driver, "signal"));
  ASSERT_TRUE(poster_.AwaitCount(1));
  ASSERT_TRUE(Tell(driver, "signal"));
  ASSERT_TRUE(poster_.AwaitCount(2));
  VostrelN3NotiyThread::StopAndDelete(thread);
}

}  // namespace

}  // namespace vostrel
