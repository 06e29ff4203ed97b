#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/shared_segment.h"
#include "platform/wait.h"
#include "platform_helper.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_objects.h"
#include "tests/support/wait_until.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;
using platform::Event;
using platform::ResetMode;
using platform::WaitAny;
using platform::WaitStatus;

class EventTest : public IsolatedObjectsTest {
 protected:
  EventTest()
      : IsolatedObjectsTest({.segments = {u"Global\\Counter"},
                             .events = {u"Global\\E0", u"Global\\E1", u"Global\\E2", u"Global\\Quiet",
                                        u"Global\\Answer", u"Global\\Wake", u"Global\\Kept", u"Global\\Missing",
                                        u"Global\\Present", u"Global\\Dies", u"Global\\Go", u"Global\\Done"}}) {}
  // Starts a helper holding event `name`; returns its "ready ..." line.
  static std::string HoldEvent(platform::ChildProcess& child, const std::string& name, const char* mode,
                               const char* state) {
    std::string line;
    if (!child.Start(PlatformHelper(), {"hold-event", name, mode, state}) || !child.ReadLine(line))
      return "not started";
    return line;
  }
  // Asks a holder to act on its event and waits until it has.
  static bool Tell(platform::ChildProcess& child, const std::string& command) {
    std::string line;
    return child.WriteLine(command) && child.ReadLine(line) && line == "done";
  }
};

// Kinds of event in the index table: unnamed, or named and held by a helper process.
enum class Kind { kUnnamed, kNamed };

struct IndexCase {
  const char* what;
  Kind kinds[3];
  ResetMode modes[3];
  bool signaled[3];
  WaitStatus status;
  std::size_t index;
  // State of each event after the wait, looked at with a zero time-out.
  bool signaled_after[3];
};

// One letter each, so that every row of the table below stays on one line.
// NOLINTBEGIN(readability-identifier-naming)
constexpr auto M = ResetMode::kManual;
constexpr auto A = ResetMode::kAutomatic;
constexpr auto U = Kind::kUnnamed;
constexpr auto N = Kind::kNamed;
// NOLINTEND(readability-identifier-naming)

TEST_F(EventTest, WaitAnyIndexTable) {
  const IndexCase cases[] = {
      {"none signalled", {U, N, U}, {M, M, A}, {false, false, false}, WaitStatus::kTimedOut, 0, {false, false, false}},
      {"only the last", {U, N, N}, {M, A, A}, {false, false, true}, WaitStatus::kSignaled, 2, {false, false, false}},
      {"lowest of two wins", {N, U, N}, {A, A, M}, {false, true, true}, WaitStatus::kSignaled, 1, {false, false, true}},
      {"manual stays signalled",
       {N, N, U},
       {M, A, A},
       {true, true, true},
       WaitStatus::kSignaled,
       0,
       {true, true, true}},
      {"auto consumed, others kept",
       {U, N, U},
       {A, M, A},
       {true, true, false},
       WaitStatus::kSignaled,
       0,
       {false, true, false}},
      {"named first of all", {N, U, U}, {A, M, M}, {true, true, true}, WaitStatus::kSignaled, 0, {false, true, true}},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<platform::ChildProcess>> holders;
    Event events[3];
    for (int i = 0; i < 3; ++i) {
      if (c.kinds[i] == Kind::kUnnamed) {
        events[i] = Event::CreateUnnamed(c.modes[i], c.signaled[i]);
      } else {
        const std::string name = "Global\\E" + std::to_string(i);
        holders.push_back(std::make_unique<platform::ChildProcess>());
        ASSERT_EQ(
            HoldEvent(*holders.back(), name, c.modes[i] == M ? "manual" : "auto", c.signaled[i] ? "set" : "clear"),
            "ready created");
        events[i] = Event::Open(std::u16string(name.begin(), name.end()));
      }
      ASSERT_TRUE(events[i].IsValid());
    }
    const auto result = WaitAny({&events[0], &events[1], &events[2]}, 0ms);
    EXPECT_EQ(result.status, c.status);
    if (c.status == WaitStatus::kSignaled) {
      EXPECT_EQ(result.index, c.index);
    }
    for (int i = 0; i < 3; ++i) {
      // Looking consumes an automatic-reset event, so each event is looked at once, on its own.
      const auto after = WaitAny({&events[i]}, 0ms);
      EXPECT_EQ(after.status == WaitStatus::kSignaled, c.signaled_after[i]) << "event " << i;
    }
  }
}

TEST_F(EventTest, TimedWaitTimesOutAfterItsTime) {
  Event unnamed = Event::CreateUnnamed(A, false);
  Event named = Event::CreateOrOpen(u"Global\\Quiet", M, false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitAny({&unnamed, &named}, 50ms).status, WaitStatus::kTimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST_F(EventTest, WaitFailsAtOnceOnBadLists) {
  Event valid = Event::CreateUnnamed(M, true);
  Event invalid;
  EXPECT_EQ(WaitAny(std::span<Event* const>(), 0ms).status, WaitStatus::kFailed);
  EXPECT_EQ(WaitAny({&valid, &invalid}, platform::kInfiniteWait).status, WaitStatus::kFailed);
  EXPECT_EQ(WaitAny({&valid, nullptr}, platform::kInfiniteWait).status, WaitStatus::kFailed);
  std::vector<Event*> too_many(platform::kMaxWaitEvents + 1, &valid);
  EXPECT_EQ(WaitAny(too_many, platform::kInfiniteWait).status, WaitStatus::kFailed);
  std::vector<Event*> most(platform::kMaxWaitEvents, &valid);
  EXPECT_EQ(WaitAny(most, 0ms).status, WaitStatus::kSignaled);
  EXPECT_FALSE(invalid.Set());
  EXPECT_FALSE(invalid.Reset());
}

// A wait from a mark counts a Set that came after the mark and before the wait, also when another process
// has reset the event in between (the answer to a request, reset by another listener before the
// requester waits); nothing before the mark counts, and an event never set stays quiet.
TEST_F(EventTest, WaitSinceAMarkCountsASetAndResetBeforeTheWait) {
  platform::ChildProcess holder;
  ASSERT_EQ(HoldEvent(holder, "Global\\Answer", "manual", "clear"), "ready created");
  Event answer = Event::Open(u"Global\\Answer");
  Event quiet = Event::CreateUnnamed(A, false);
  ASSERT_TRUE(answer.IsValid());
  const struct {
    const char* what;
    const char* before_mark;  // told to the holder before the mark
    const char* after_mark;   // told to the holder after the mark
    WaitStatus status;
  } cases[] = {
      {"set and reset after the mark", nullptr, "pulse", WaitStatus::kSignaled},
      {"set after the mark", nullptr, "set", WaitStatus::kSignaled},
      {"set and reset before the mark", "pulse", nullptr, WaitStatus::kTimedOut},
      {"never set", nullptr, nullptr, WaitStatus::kTimedOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Tell(holder, "reset"));
    if (c.before_mark != nullptr) {
      ASSERT_TRUE(Tell(holder, c.before_mark));
    }
    const platform::EventMark marks[] = {platform::MarkEvent(answer), platform::MarkEvent(quiet)};
    if (c.after_mark != nullptr) {
      ASSERT_TRUE(Tell(holder, c.after_mark));
    }
    Event* const events[] = {&quiet, &answer};
    const platform::EventMark ordered[] = {marks[1], marks[0]};
    const platform::WaitResult result = platform::WaitAnySince(events, ordered, 20ms);
    EXPECT_EQ(result.status, c.status);
    if (c.status == WaitStatus::kSignaled) {
      EXPECT_EQ(result.index, 1u);
    }
  }
  const platform::EventMark one[] = {platform::MarkEvent(answer)};
  Event* const two[] = {&answer, &quiet};
  EXPECT_EQ(platform::WaitAnySince(two, one, 0ms).status, WaitStatus::kFailed) << "one mark per event";
}

TEST_F(EventTest, InfiniteWaitWakesOnASetFromAnotherProcess) {
  platform::ChildProcess holder;
  ASSERT_EQ(HoldEvent(holder, "Global\\Wake", "auto", "clear"), "ready created");
  Event stop = Event::CreateUnnamed(A, false);
  Event wake = Event::Open(u"Global\\Wake");
  ASSERT_TRUE(wake.IsValid());
  ASSERT_TRUE(holder.WriteLine("set"));
  const auto result = WaitAny({&stop, &wake}, platform::kInfiniteWait);
  EXPECT_EQ(result.status, WaitStatus::kSignaled);
  EXPECT_EQ(result.index, 1u);
  std::string line;
  EXPECT_TRUE(holder.ReadLine(line));
}

// Create-or-open of an existing event keeps the creator's mode and state, whatever the opener asks for.
TEST_F(EventTest, CreateOrOpenKeepsModeAndStateOfTheExistingEvent) {
  struct Case {
    const char* mode;
    const char* state;
    ResetMode asked_mode;
    bool asked_state;
  };
  const Case cases[] = {
      {"manual", "clear", A, true},
      {"manual", "set", A, false},
      {"auto", "set", M, false},
      {"auto", "clear", M, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.state);
    platform::ChildProcess holder;
    ASSERT_EQ(HoldEvent(holder, "Global\\Kept", c.mode, c.state), "ready created");
    bool existed = false;
    Event event = Event::CreateOrOpen(u"Global\\Kept", c.asked_mode, c.asked_state, &existed);
    ASSERT_TRUE(event.IsValid());
    EXPECT_TRUE(existed);
    const bool was_set = std::string(c.state) == "set";
    const bool manual = std::string(c.mode) == "manual";
    EXPECT_EQ(WaitAny({&event}, 0ms).status == WaitStatus::kSignaled, was_set);
    // The mode shows on the second look at a set event.
    ASSERT_TRUE(Tell(holder, "set"));
    EXPECT_EQ(WaitAny({&event}, 0ms).status, WaitStatus::kSignaled);
    EXPECT_EQ(WaitAny({&event}, 0ms).status == WaitStatus::kSignaled, manual);
  }
  bool existed = true;
  Event fresh = Event::CreateOrOpen(u"Global\\Kept", A, true, &existed);
  EXPECT_FALSE(existed) << "the holders are gone, and with them the event";
}

TEST_F(EventTest, SetOnAMissingEventFailsAndCreatesNothing) {
  std::string line;
  EXPECT_EQ(platform::RunChild(PlatformHelper(), {"set-event", "Global\\Missing"}, &line), 3);
  EXPECT_EQ(line, "missing");
  platform::Error error = platform::Error::kNone;
  EXPECT_FALSE(Event::Open(u"Global\\Missing", &error).IsValid());
  EXPECT_EQ(error, platform::Error::kNotFound);
  EXPECT_EQ(LeftoverObjects(), std::vector<std::string>());

  Event event = Event::CreateOrOpen(u"Global\\Present", M, false);
  EXPECT_EQ(platform::RunChild(PlatformHelper(), {"set-event", "Global\\Present"}, &line), 0);
  EXPECT_EQ(line, "set");
  EXPECT_EQ(WaitAny({&event}, 0ms).status, WaitStatus::kSignaled);
}

TEST_F(EventTest, KilledHolderLeavesNoStaleEvent) {
  platform::ChildProcess holder;
  ASSERT_EQ(HoldEvent(holder, "Global\\Dies", "manual", "set"), "ready created");
  holder.KillHard();
  ASSERT_EQ(holder.Wait(), platform::kKilledExitCode);
  platform::Error error = platform::Error::kNone;
  EXPECT_FALSE(Event::Open(u"Global\\Dies", &error).IsValid());
  EXPECT_EQ(error, platform::Error::kNotFound);
  bool existed = true;
  Event event = Event::CreateOrOpen(u"Global\\Dies", A, false, &existed);
  ASSERT_TRUE(event.IsValid());
  EXPECT_FALSE(existed);
  EXPECT_EQ(WaitAny({&event}, 0ms).status, WaitStatus::kTimedOut) << "not the dead holder's signalled state";
}

// Waiters in three processes on one event; each counts its releases in a shared segment.
class ReleaseCountTest : public EventTest {
 protected:
  void StartWaiters(ResetMode mode, bool once = false) {
    event_ = Event::CreateOrOpen(u"Global\\Go", mode, false);
    done_ = Event::CreateOrOpen(u"Global\\Done", M, false);
    counter_ = platform::SharedSegment::CreateOrOpen(u"Global\\Counter", sizeof(std::uint32_t));
    ASSERT_TRUE(event_.IsValid() && done_.IsValid() && counter_.IsValid());
    for (auto& waiter : waiters_) {
      waiter = std::make_unique<platform::ChildProcess>();
      std::vector<std::string> args = {"count-releases", "Global\\Go", "Global\\Done", "Global\\Counter"};
      if (once) args.push_back("once");
      ASSERT_TRUE(waiter->Start(PlatformHelper(), args));
      std::string line;
      ASSERT_TRUE(waiter->ReadLine(line));
      ASSERT_EQ(line, "ready");
    }
  }
  std::uint32_t Count() { return std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(counter_.data())).load(); }
  // Waits, within generous bounds, until the count reaches `count`.
  bool AwaitCount(std::uint32_t count) {
    return WaitUntil([&] { return Count() >= count; });
  }
  void TearDown() override {
    event_.Close();
    done_.Close();
    counter_.Close();
    EventTest::TearDown();
  }
  void StopWaiters() {
    done_.Set();
    for (auto& waiter : waiters_) EXPECT_EQ(waiter->Wait(), 0);
  }

  Event event_;
  Event done_;
  platform::SharedSegment counter_;
  std::unique_ptr<platform::ChildProcess> waiters_[3];
};

TEST_F(ReleaseCountTest, AutomaticResetReleasesExactlyOneWaiterPerSet) {
  StartWaiters(A);
  constexpr std::uint32_t kSets = 30;
  for (std::uint32_t i = 1; i <= kSets; ++i) {
    ASSERT_TRUE(event_.Set());
    ASSERT_TRUE(AwaitCount(i)) << "set " << i << " released no waiter";
  }
  StopWaiters();
  // Every release is counted before its waiter sees the done event, so an extra one would show now.
  EXPECT_EQ(Count(), kSets);
  EXPECT_EQ(WaitAny({&event_}, 0ms).status, WaitStatus::kTimedOut);
}

TEST_F(ReleaseCountTest, ManualResetReleasesEveryWaiter) {
  // Each waiter counts only its first release, so three counts take three different waiters.
  StartWaiters(M, true);
  ASSERT_TRUE(event_.Set());
  EXPECT_TRUE(AwaitCount(3));
  StopWaiters();
  EXPECT_EQ(Count(), 3u);
}

}  // namespace

}  // namespace vostrel
