#pragma once
// A CommandPoster that records the commands it gets, for the tests of the notification thread. It can hold
// the thread inside a post until the test lets it go, and can play a window that is gone.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "exchange/command_poster.h"

namespace vostrel {

class RecordingPoster : public CommandPoster {
 public:
  bool PostCommand(int command_id) override {
    std::unique_lock lock(mutex_);
    commands_.push_back(command_id);
    changed_.notify_all();
    changed_.wait(lock, [&] { return !hold_; });
    return window_exists_;
  }

  // Waits, within generous bounds, until `count` commands have arrived.
  bool AwaitCount(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return commands_.size() >= count; });
  }
  std::vector<int> Commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  // While held, a post stays inside PostCommand (it is recorded on entry).
  void Hold(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    changed_.notify_all();
  }
  void SetWindowExists(bool exists) {
    std::lock_guard lock(mutex_);
    window_exists_ = exists;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> commands_;
  bool hold_ = false;
  bool window_exists_ = true;
};

}  // namespace vostrel
