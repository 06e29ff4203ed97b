// Waiting for any of several events on Linux: one futex_waitv(2) on all their words (Linux 5.16 or later).
#include "platform/wait.h"

#include <time.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/linux/event_native.h"
#include "platform/linux/futex.h"

namespace vostrel::platform {
namespace {

using linux_backend::EventWord;

timespec Deadline(std::chrono::milliseconds timeout) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::int64_t ms = timeout.count();
  std::int64_t nanoseconds = now.tv_nsec + (ms % 1000) * 1000000;
  timespec deadline{};
  deadline.tv_sec = now.tv_sec + static_cast<time_t>(ms / 1000 + nanoseconds / 1000000000);
  deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  return deadline;
}

// Takes event `i` if it is signalled for this wait; `start` is its word when the wait began and `seen`
// receives the word as it was looked at.
bool TryTake(Event::Native& event, std::uint32_t start, std::uint32_t& seen) {
  auto word = EventWord(event.block);
  seen = word.load(std::memory_order_acquire);
  if (event.manual_reset) {
    // A Set since the wait began counts even if a Reset has followed it.
    return (seen & linux_backend::kEventSignaled) != 0 ||
           (seen & ~linux_backend::kEventSignaled) != (start & ~linux_backend::kEventSignaled);
  }
  while ((seen & linux_backend::kEventSignaled) != 0) {
    if (word.compare_exchange_weak(seen, seen & ~linux_backend::kEventSignaled, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
      return true;
    }
  }
  return false;
}

// The wake of an automatic-reset Set goes to one sleeper only. If that sleeper ends its wait on another
// event, it hands the wake on to the next sleeper of each automatic-reset event it leaves signalled.
void PassOnWakes(std::span<Event* const> events, std::size_t taken) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    Event::Native& event = *events[i]->native();
    if (i == taken || event.manual_reset) continue;
    if ((EventWord(event.block).load(std::memory_order_acquire) & linux_backend::kEventSignaled) != 0) {
      linux_backend::FutexWake(&event.block->word, 1, event.shared);
    }
  }
}

// The wait itself: `start` holds each event's word from which a Set counts.
WaitResult WaitFrom(std::span<Event* const> events, std::uint32_t (&start)[kMaxWaitEvents],
                    std::chrono::milliseconds timeout);

bool ValidEvents(std::span<Event* const> events) {
  if (events.empty() || events.size() > kMaxWaitEvents) return false;
  for (Event* event : events) {
    if (event == nullptr || !event->IsValid()) return false;
  }
  return true;
}

}  // namespace

EventMark MarkEvent(const Event& event) {
  if (!event.IsValid()) return {};
  return {EventWord(event.native()->block).load(std::memory_order_acquire)};
}

WaitResult WaitAny(std::span<Event* const> events, std::chrono::milliseconds timeout) {
  if (!ValidEvents(events)) return {WaitStatus::kFailed, 0};
  std::uint32_t start[kMaxWaitEvents];
  for (std::size_t i = 0; i < events.size(); ++i) {
    start[i] = EventWord(events[i]->native()->block).load(std::memory_order_acquire);
  }
  return WaitFrom(events, start, timeout);
}

WaitResult WaitAnySince(std::span<Event* const> events, std::span<const EventMark> marks,
                        std::chrono::milliseconds timeout) {
  if (!ValidEvents(events) || marks.size() != events.size()) return {WaitStatus::kFailed, 0};
  std::uint32_t start[kMaxWaitEvents];
  for (std::size_t i = 0; i < events.size(); ++i) start[i] = static_cast<std::uint32_t>(marks[i].value);
  return WaitFrom(events, start, timeout);
}

namespace {

WaitResult WaitFrom(std::span<Event* const> events, std::uint32_t (&start)[kMaxWaitEvents],
                    std::chrono::milliseconds timeout) {
  std::optional<timespec> deadline;
  if (timeout.count() > 0) deadline = Deadline(timeout);

  futex_waitv waiters[kMaxWaitEvents];
  for (;;) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      Event::Native& event = *events[i]->native();
      std::uint32_t seen = 0;
      if (TryTake(event, start[i], seen)) {
        PassOnWakes(events, i);
        return {WaitStatus::kSignaled, i};
      }
      linux_backend::SetWaiter(waiters[i], &event.block->word, seen, event.shared);
    }
    if (timeout.count() == 0) return {WaitStatus::kTimedOut, 0};
    // Sleeps only while every word still holds what was just looked at, so no Set can slip in between.
    const long result =
        linux_backend::FutexWaitAny(waiters, static_cast<unsigned>(events.size()), deadline ? &*deadline : nullptr);
    if (result >= 0 || errno == EAGAIN || errno == EINTR) continue;
    if (errno == ETIMEDOUT) {
      // A Set may have raced with the time-out; its wake may even have come to us. Look once more.
      for (std::size_t i = 0; i < events.size(); ++i) {
        std::uint32_t seen = 0;
        if (TryTake(*events[i]->native(), start[i], seen)) {
          PassOnWakes(events, i);
          return {WaitStatus::kSignaled, i};
        }
      }
      return {WaitStatus::kTimedOut, 0};
    }
    return {WaitStatus::kFailed, 0};
  }
}

}  // namespace

}  // namespace vostrel::platform
