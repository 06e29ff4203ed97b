// The waiting thread as the Linux kernel shows it in /proc: asleep, and not woken while nothing is set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/event.h"
#include "platform/wait.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;
using platform::Event;
using platform::ResetMode;
using platform::WaitAny;
using platform::WaitStatus;

class WaitingThreadTest : public IsolatedObjectsTest {
 protected:
  WaitingThreadTest() : IsolatedObjectsTest({.events = {u"Global\\Idle"}}) {}
};

// The waiting thread sleeps in the kernel: it is not woken at all until an event is set.
TEST_F(WaitingThreadTest, WaitingThreadIsNeverWokenWhileNothingIsSet) {
  Event named = Event::CreateOrOpen(u"Global\\Idle", ResetMode::kManual, false);
  Event stop = Event::CreateUnnamed(ResetMode::kAutomatic, false);
  std::atomic<pid_t> tid{0};
  platform::WaitResult result;
  std::thread waiter([&] {
    tid = gettid();
    result = WaitAny({&named, &stop}, platform::kInfiniteWait);
  });
  while (tid == 0) std::this_thread::yield();
  const std::string status = "/proc/self/task/" + std::to_string(tid.load()) + "/status";
  auto switches = [&] {
    std::ifstream file(status);
    std::string line;
    while (std::getline(file, line)) {
      if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
    }
    return -1L;
  };
  auto state = [&] {
    std::ifstream file(status);
    std::string line;
    while (std::getline(file, line)) {
      if (line.starts_with("State:")) return line;
    }
    return std::string();
  };
  // Once asleep, the thread's count of voluntary sleeps must not move.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (state().find("sleeping") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  const long before = switches();
  std::this_thread::sleep_for(300ms);
  const long after = switches();
  stop.Set();
  waiter.join();
  EXPECT_EQ(after, before) << "the waiting thread woke up while nothing was set";
  EXPECT_EQ(result.status, WaitStatus::kSignaled);
  EXPECT_EQ(result.index, 1u);
}

}  // namespace

}  // namespace vostrel
