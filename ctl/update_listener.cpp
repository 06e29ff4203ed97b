#include "ctl/update_listener.h"

#include "exchange/object_names.h"

UpdateListener::UpdateListener() = default;

UpdateListener::~UpdateListener() { VostrelN3NotiyThread::StopAndDelete(thread_); }

bool UpdateListener::Start() {
  thread_ = std::make_unique<VostrelN3NotiyThread>(this);
  return thread_->Start();
}

UpdateListener::Wake UpdateListener::Wait(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_until(lock, deadline, [this] { return stopped_ || pending_ > 0; })) return Wake::kTimedOut;
  if (stopped_) return Wake::kStopped;
  pending_ = 0;
  return Wake::kUpdate;
}

void UpdateListener::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

bool UpdateListener::PostCommand(int command_id) {
  std::lock_guard lock(mutex_);
  if (command_id == kUserDataUpdatedCommand) ++pending_;
  changed_.notify_all();
  return true;
}
