// Waits from a mark on Windows, where the system keeps no history of an event's Sets and a watch thread
// per mark keeps it instead: a Set and Reset between the mark and the wait must still count, and a
// signalled event at the mark must not count once it has been reset, while its next Set does.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>

#include "object_prefix.h"
#include "platform/event.h"
#include "platform/wait.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;
using platform::Event;
using platform::ResetMode;
using platform::WaitStatus;

using EventMarkTest = ObjectPrefixTest;

TEST_F(EventMarkTest, OnlySetsAfterTheMarkCountAndAMarkServesUntilAWaitEnds) {
  // `answer` is the requester's handle; `driver` another holder of the same event, as the other process.
  Event answer = Event::CreateOrOpen(u"Global\\Answer", ResetMode::kManual, false);
  Event driver = Event::Open(u"Global\\Answer");
  Event quiet = Event::CreateUnnamed(ResetMode::kAutomatic, false);
  ASSERT_TRUE(answer.IsValid());
  ASSERT_TRUE(driver.IsValid());
  const struct {
    const char* what;
    bool set_before_mark;
    bool set_after_mark;
    bool reset_before_wait;
    WaitStatus status;
  } cases[] = {
      {"set and reset after the mark", false, true, true, WaitStatus::kSignaled},
      {"set after the mark", false, true, false, WaitStatus::kSignaled},
      {"set before the mark, reset before the wait", true, false, true, WaitStatus::kTimedOut},
      {"set before the mark and still set", true, false, false, WaitStatus::kSignaled},
      {"never set", false, false, true, WaitStatus::kTimedOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(driver.Reset());
    if (c.set_before_mark) {
      ASSERT_TRUE(driver.Set());
    }
    const platform::EventMark marks[] = {platform::MarkEvent(quiet), platform::MarkEvent(answer)};
    if (c.set_after_mark) {
      ASSERT_TRUE(driver.Set());
    }
    if (c.reset_before_wait) {
      ASSERT_TRUE(driver.Reset());
    }
    Event* const events[] = {&quiet, &answer};
    const platform::WaitResult first = platform::WaitAnySince(events, marks, 50ms);
    EXPECT_EQ(first.status, c.status);
    if (c.status == WaitStatus::kSignaled) {
      EXPECT_EQ(first.index, 1u);
    } else {
      // A wait that timed out leaves the marks for the next one: a Set now still counts.
      ASSERT_TRUE(driver.Set());
      ASSERT_TRUE(driver.Reset());
      const platform::WaitResult again = platform::WaitAnySince(events, marks, 50ms);
      EXPECT_EQ(again.status, WaitStatus::kSignaled);
    }
  }
}

}  // namespace

}  // namespace vostrel
