#pragma once
// The event loop of the headless window system: commands posted from any thread, queued in order, and the
// windows' timers, all dispatched on the thread that runs the loop. One per process.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace vostrel::headless {

class HeadlessDialogWindow;

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;

  static EventLoop& Instance();

  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // A window takes part from its creation to its destruction; its queued commands go with it.
  void Register(HeadlessDialogWindow& window);
  void Unregister(const HeadlessDialogWindow& window);
  bool IsRegistered(const HeadlessDialogWindow& window) const;

  // From any thread, while the window is registered.
  void Post(HeadlessDialogWindow& window, int command_id);

  // Dispatches the commands queued by now, in the order posted, then the timers that are due. True when
  // anything was dispatched.
  bool DispatchPending();
  // Waits until a command is posted, a timer falls due or `limit` has come, whichever is first.
  void WaitForEvents(Clock::time_point limit);

 private:
  EventLoop() = default;

  struct PostedCommand {
    HeadlessDialogWindow* window;
    int command_id;
  };

  bool PopPosted(PostedCommand& posted);
  bool DispatchDueTimers();
  Clock::time_point NextTimerDue(Clock::time_point limit) const;

  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<PostedCommand> queue_;
  std::vector<HeadlessDialogWindow*> windows_;
};

}  // namespace vostrel::headless
