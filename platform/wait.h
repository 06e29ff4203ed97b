#pragma once
// Waiting for any one of several events, named and unnamed mixed.
//
// The waiting thread sleeps in the kernel until an event is set or the time-out passes: it uses no CPU
// and is not woken periodically.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/event.h"

namespace vostrel::platform {

// The most events one wait takes.
inline constexpr std::size_t kMaxWaitEvents = 64;
// Time-out of a wait without end; any negative time-out means the same.
inline constexpr std::chrono::milliseconds kInfiniteWait{-1};

enum class WaitStatus { kSignaled, kTimedOut, kFailed };

struct WaitResult {
  WaitStatus status = WaitStatus::kFailed;
  // Index of the event that ended the wait; meaningful only with kSignaled.
  std::size_t index = 0;
};

// Returns as soon as one of `events` is signalled, or a time-out of 0 looks once without waiting. When
// several are signalled the lowest index wins; an automatic-reset event that ends the wait is cleared by
// it, the others are left as they are. A manual-reset event that was set and reset again while the wait
// ran still ends it. Fails at once when the list is empty, longer than kMaxWaitEvents, or holds an invalid
// event.
WaitResult WaitAny(std::span<Event* const> events, std::chrono::milliseconds timeout = kInfiniteWait);

inline WaitResult WaitAny(std::initializer_list<Event*> events, std::chrono::milliseconds timeout = kInfiniteWait) {
  return WaitAny(std::span<Event* const>(events.begin(), events.size()), timeout);
}

// A manual-reset event's history up to a moment, for a wait that must count a Set made after that moment
// even when another process has reset the event again before the wait begins: a request answered faster
// than the requester gets to its wait, with another listener that resets the notice.
struct EventMark {
  std::uint64_t value = 0;
};

// The mark of `event` now; taken before the action whose answer WaitAnySince waits for.
EventMark MarkEvent(const Event& event);

// WaitAny, where the manual-reset event `events[i]` also counts as signalled when it was set after
// `marks[i]` was taken (`marks` has one mark per event; marks of automatic-reset events are not looked
// at). Fails at once as WaitAny does, and when the two lists differ in length.
WaitResult WaitAnySince(std::span<Event* const> events, std::span<const EventMark> marks,
                        std::chrono::milliseconds timeout = kInfiniteWait);

}  // namespace vostrel::platform
