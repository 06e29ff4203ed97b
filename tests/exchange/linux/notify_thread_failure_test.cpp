// The notification thread when the update event cannot be had: it must neither spin nor keep the stop from
// ending it, and it must pick the event up once it can.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "exchange/notify_thread.h"
#include "exchange/object_names.h"
#include "platform/linux/object_path.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/exchange/recording_poster.h"
#include "tests/support/thread_creation_blocked.h"
#include "tests/support/wait_until.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;
class NotifyThreadFailureTest : public ExchangeTest {
 protected:
  // Starts a driver that signals until the thread has posted a command for its notice.
  static void ExpectNoticesReach(RecordingPoster& poster) {
    platform::ChildProcess driver;
    ASSERT_TRUE(StartDriver(driver));
    EXPECT_TRUE(WaitUntil([&] { return Tell(driver, "signal") && !poster.Commands().empty(); }));
  }
};

std::chrono::nanoseconds ProcessCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST_F(NotifyThreadFailureTest, UnavailableEventNeitherSpinsNorBlocksTheStop) {
  // A file under the event's name that others may open: the layer refuses to use it.
  const std::string path =
      platform::linux_backend::ObjectPath(platform::linux_backend::ObjectKind::kEvent, u"Global\\Tapix4GetUserData");
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0644), 0);
  close(fd);

  RecordingPoster poster;
  auto thread = std::make_unique<VostrelN3NotiyThread>(&poster);
  thread->Start();
  const auto cpu_before = ProcessCpuTime();
  const auto wall_before = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(300ms);
  const auto cpu = ProcessCpuTime() - cpu_before;
  const auto wall = std::chrono::steady_clock::now() - wall_before;
  // A spinning thread would burn about as much CPU as the time that passed.
  EXPECT_LT(cpu, wall / 4) << "the thread spins on its failing wait";

  // Once the name is free, the thread gets the event on its next try and hears the driver.
  unlink(path.c_str());
  ExpectNoticesReach(poster);
  VostrelN3NotiyThread::StopAndDelete(thread);
  EXPECT_EQ(thread, nullptr);
}

// Files under /dev/shm deleted by hand while the tester runs, then the driver restarted: the new driver's
// event is another object under the same name, and the thread must follow the name instead of waiting on
// the removed event for good.
TEST_F(NotifyThreadFailureTest, EventReplacedUnderItsNameIsFollowed) {
  RecordingPoster poster;
  auto thread = std::make_unique<VostrelN3NotiyThread>(&poster);
  {
    platform::ChildProcess driver;
    ASSERT_TRUE(StartDriver(driver));
    ASSERT_TRUE(thread->Start());
    ExpectNoticesReach(poster);
    const std::string path =
        platform::linux_backend::ObjectPath(platform::linux_backend::ObjectKind::kEvent, u"Global\\Tapix4GetUserData");
    ASSERT_EQ(unlink(path.c_str()), 0);
    driver.CloseInput();
    EXPECT_EQ(driver.Wait(), 0);
  }
  const std::size_t before = poster.Commands().size();
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  EXPECT_TRUE(WaitUntil([&] { return Tell(driver, "signal") && poster.Commands().size() > before; }, 30s))
      << "the thread still waits on the removed event";
  VostrelN3NotiyThread::StopAndDelete(thread);
}

TEST_F(NotifyThreadFailureTest, StartTellsWhenNoThreadCanBeMadeAndTriesAgainLater) {
  RecordingPoster poster;
  auto thread = std::make_unique<VostrelN3NotiyThread>(&poster);
  if (!ThreadCreationBlocked::Supported()) GTEST_SKIP() << "this system offers no way to make thread creation fail";
  {
    const ThreadCreationBlocked no_threads;
    ASSERT_TRUE(no_threads.blocked());
    EXPECT_FALSE(thread->Start());
  }
  EXPECT_TRUE(thread->Start());
  EXPECT_TRUE(thread->Start()) << "a running thread is started once";
  ExpectNoticesReach(poster);
  VostrelN3NotiyThread::StopAndDelete(thread);
}

}  // namespace

}  // namespace vostrel
