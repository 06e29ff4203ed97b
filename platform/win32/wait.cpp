// Waiting for any of several events on Windows: WaitForMultipleObjects, returning on any one.
//
// The system keeps no history of an event's Sets, so a mark (MarkEvent) of a manual-reset event starts a
// watch: a small thread that waits on the event from the mark on and records the first time it is set,
// even when another process resets it at once. The thread arms its wait and reports that it has in one
// step (SignalObjectAndWait), so the mark is in force when MarkEvent returns. An event that is signalled
// at the mark cannot be waited on for its next Set until someone resets it, and the system has no wait for
// a reset: that watch looks every millisecond until the event is clear, then waits. A Reset and Set that
// both fall within one such look are not told apart from the standing signal.
#include "platform/wait.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win32/event_native.h"
#include "platform/win32/unique_handle.h"

namespace vostrel::platform {
namespace {

using win32::UniqueHandle;

// Marks that no wait has used yet are kept at most this many; older ones lose their history.
constexpr std::size_t kMaxWatches = 64;
// How often a watch that began on a signalled event looks whether it has been reset, in milliseconds.
constexpr DWORD kResetLookInterval = 1;

class SetWatch {
 public:
  SetWatch() = default;
  SetWatch(const SetWatch&) = delete;
  SetWatch& operator=(const SetWatch&) = delete;
  ~SetWatch() {
    if (!thread_.IsValid()) return;
    // The watch thread waits alertably: the queued call ends its wait, and it returns.
    QueueUserAPC(&SetWatch::Quit, thread_.get(), 0);
    WaitForSingleObject(thread_.get(), INFINITE);
  }

  // Starts watching `event`; false when the watch cannot be set up.
  bool Start(HANDLE event) {
    source_ = event;
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0)) return false;
    event_.Reset(own);
    seen_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle armed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!seen_.IsValid() || !armed.IsValid()) return false;
    armed_ = armed.get();
    thread_.Reset(
        CreateThread(nullptr, SIZE_T{64} * 1024, &SetWatch::Run, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread_.IsValid()) return false;
    const HANDLE ends[] = {armed.get(), thread_.get()};
    return WaitForMultipleObjects(2, ends, FALSE, INFINITE) == WAIT_OBJECT_0;
  }

  // Signalled once the event has been set after the mark.
  HANDLE seen() const { return seen_.get(); }
  // The handle of the Event that was marked.
  HANDLE source() const { return source_; }

 private:
  static void CALLBACK Quit(ULONG_PTR) {}

  static DWORD WINAPI Run(void* self) {
    auto& watch = *static_cast<SetWatch*>(self);
    const HANDLE event = watch.event_.get();
    DWORD waited = WAIT_FAILED;
    if (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) {
      waited = SignalObjectAndWait(watch.armed_, event, INFINITE, TRUE);
    } else {
      SetEvent(watch.armed_);
      // Quit's call ends the sleep (WAIT_IO_COMPLETION) as it ends the wait.
      while (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) {
        if (SleepEx(kResetLookInterval, TRUE) == WAIT_IO_COMPLETION) return 0;
      }
      waited = WaitForSingleObjectEx(event, INFINITE, TRUE);
    }
    if (waited == WAIT_OBJECT_0) SetEvent(watch.seen_.get());
    return 0;
  }

  UniqueHandle event_;
  UniqueHandle seen_;
  HANDLE source_ = nullptr;
  HANDLE armed_ = nullptr;  // owned by Start, which waits for the thread to signal it
  UniqueHandle thread_;
};

struct WatchRegistry {
  std::mutex mutex;
  std::uint64_t next_id = 1;
  std::deque<std::pair<std::uint64_t, std::shared_ptr<SetWatch>>> watches;
};

WatchRegistry& Watches() {
  static WatchRegistry registry;
  return registry;
}

std::shared_ptr<SetWatch> FindWatch(std::uint64_t id) {
  if (id == 0) return nullptr;
  WatchRegistry& registry = Watches();
  const std::lock_guard lock(registry.mutex);
  for (const auto& [watch_id, watch] : registry.watches) {
    if (watch_id == id) return watch;
  }
  return nullptr;
}

void RetireWatch(std::uint64_t id) {
  WatchRegistry& registry = Watches();
  std::shared_ptr<SetWatch> retired;
  {
    const std::lock_guard lock(registry.mutex);
    const auto found = std::find_if(registry.watches.begin(), registry.watches.end(),
                                    [id](const auto& entry) { return entry.first == id; });
    if (found == registry.watches.end()) return;
    retired = std::move(found->second);
    registry.watches.erase(found);
  }
  // The watch thread is ended outside the lock.
}

}  // namespace

void win32::EndWatchesOf(HANDLE handle) {
  if (handle == nullptr) return;
  WatchRegistry& registry = Watches();
  std::vector<std::shared_ptr<SetWatch>> ended;
  {
    const std::lock_guard lock(registry.mutex);
    for (auto entry = registry.watches.begin(); entry != registry.watches.end();) {
      if (entry->second->source() == handle) {
        ended.push_back(std::move(entry->second));
        entry = registry.watches.erase(entry);
      } else {
        ++entry;
      }
    }
  }
  // The watch threads are ended outside the lock.
}

namespace {

bool ValidEvents(std::span<Event* const> events) {
  if (events.empty() || events.size() > kMaxWaitEvents) return false;
  return std::all_of(events.begin(), events.end(),
                     [](const Event* event) { return event != nullptr && event->IsValid(); });
}

DWORD Milliseconds(std::chrono::milliseconds timeout) {
  if (timeout.count() < 0) return INFINITE;
  return static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(timeout.count(), INFINITE - 1));
}

// Waits on `handles`; `owner[i]` is the index of the event that handle i stands for.
WaitResult WaitHandles(const HANDLE* handles, const std::size_t* owner, std::size_t count,
                       std::chrono::milliseconds timeout) {
  const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(count), handles, FALSE, Milliseconds(timeout));
  if (result == WAIT_TIMEOUT) return {WaitStatus::kTimedOut, 0};
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + count)
    return {WaitStatus::kSignaled, owner[result - WAIT_OBJECT_0]};
  return {WaitStatus::kFailed, 0};
}

}  // namespace

WaitResult WaitAny(std::span<Event* const> events, std::chrono::milliseconds timeout) {
  if (!ValidEvents(events)) return {WaitStatus::kFailed, 0};
  HANDLE handles[kMaxWaitEvents];
  std::size_t owner[kMaxWaitEvents];
  for (std::size_t i = 0; i < events.size(); ++i) {
    handles[i] = events[i]->native()->handle.get();
    owner[i] = i;
  }
  return WaitHandles(handles, owner, events.size(), timeout);
}

EventMark MarkEvent(const Event& event) {
  if (!event.IsValid() || event.mode() != ResetMode::kManual) return {};
  auto watch = std::make_shared<SetWatch>();
  if (!watch->Start(event.native()->handle.get())) return {};
  WatchRegistry& registry = Watches();
  std::shared_ptr<SetWatch> dropped;
  const std::lock_guard lock(registry.mutex);
  const std::uint64_t id = registry.next_id++;
  registry.watches.emplace_back(id, std::move(watch));
  if (registry.watches.size() > kMaxWatches) {
    dropped = std::move(registry.watches.front().second);
    registry.watches.pop_front();
  }
  return {id};
}

WaitResult WaitAnySince(std::span<Event* const> events, std::span<const EventMark> marks,
                        std::chrono::milliseconds timeout) {
  if (!ValidEvents(events) || marks.size() != events.size()) return {WaitStatus::kFailed, 0};
  std::shared_ptr<SetWatch> watches[kMaxWaitEvents];
  std::size_t watched = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i]->mode() == ResetMode::kManual) watches[i] = FindWatch(marks[i].value);
    if (watches[i] != nullptr) ++watched;
  }
  // Each watched event is waited on itself and through its watch, in the event's place, so the lowest
  // index still wins; past the system's limit of handles, through its watch alone.
  const bool both = events.size() + watched <= MAXIMUM_WAIT_OBJECTS;
  HANDLE handles[2 * kMaxWaitEvents];
  std::size_t owner[2 * kMaxWaitEvents];
  std::size_t count = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (watches[i] == nullptr || both) {
      handles[count] = events[i]->native()->handle.get();
      owner[count++] = i;
    }
    if (watches[i] != nullptr) {
      handles[count] = watches[i]->seen();
      owner[count++] = i;
    }
  }
  const WaitResult result = WaitHandles(handles, owner, count, timeout);
  // A wait that ended has used its marks; after a time-out the caller may wait again from the same ones.
  if (result.status != WaitStatus::kTimedOut) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (watches[i] != nullptr) RetireWatch(marks[i].value);
    }
  }
  return result;
}

}  // namespace vostrel::platform
