#include "dialog/headless/event_loop.h"

#include <algorithm>
#include <cstddef>

#include "dialog/headless/headless_dialog_window.h"

namespace vostrel::headless {

EventLoop& EventLoop::Instance() {
  static EventLoop loop;
  return loop;
}

void EventLoop::Register(HeadlessDialogWindow& window) {
  const std::lock_guard lock(mutex_);
  windows_.push_back(&window);
}

void EventLoop::Unregister(const HeadlessDialogWindow& window) {
  const std::lock_guard lock(mutex_);
  std::erase(windows_, &window);
  std::erase_if(queue_, [&](const PostedCommand& posted) { return posted.window == &window; });
}

bool EventLoop::IsRegistered(const HeadlessDialogWindow& window) const {
  const std::lock_guard lock(mutex_);
  return std::find(windows_.begin(), windows_.end(), &window) != windows_.end();
}

void EventLoop::Post(HeadlessDialogWindow& window, int command_id) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back({&window, command_id});
  }
  posted_.notify_all();
}

bool EventLoop::PopPosted(PostedCommand& posted) {
  const std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  posted = queue_.front();
  queue_.pop_front();
  return true;
}

bool EventLoop::DispatchPending() {
  // Only what is queued now: a handler that posts again must not keep this call going forever.
  std::size_t queued = 0;
  {
    const std::lock_guard lock(mutex_);
    queued = queue_.size();
  }
  bool dispatched = false;
  PostedCommand posted{};
  // One at a time, so that a handler that destroys a window takes that window's later commands with it.
  for (; queued > 0 && PopPosted(posted); --queued) {
    posted.window->DeliverPostedCommand(posted.command_id);
    dispatched = true;
  }
  return DispatchDueTimers() || dispatched;
}

bool EventLoop::DispatchDueTimers() {
  std::vector<HeadlessDialogWindow*> windows;
  {
    const std::lock_guard lock(mutex_);
    windows = windows_;
  }
  const Clock::time_point now = Clock::now();
  bool dispatched = false;
  for (HeadlessDialogWindow* window : windows) {
    // A handler may have destroyed a window of the list.
    if (IsRegistered(*window) && window->DeliverDueTimers(now)) dispatched = true;
  }
  return dispatched;
}

EventLoop::Clock::time_point EventLoop::NextTimerDue(Clock::time_point limit) const {
  // Timers are set and run on the loop's thread only, which is the one asking.
  Clock::time_point next = limit;
  for (const HeadlessDialogWindow* window : windows_) next = std::min(next, window->NextTimerDue(limit));
  return next;
}

void EventLoop::WaitForEvents(Clock::time_point limit) {
  std::unique_lock lock(mutex_);
  const Clock::time_point until = NextTimerDue(limit);
  posted_.wait_until(lock, until, [&] { return !queue_.empty(); });
}

}  // namespace vostrel::headless
