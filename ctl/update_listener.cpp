/*
 * Connects the notification thread to a main thread that waits. The thread calls PostCommand for
 * each notice, which counts update commands under the mutex and wakes the condition variable, and
 * Wait sleeps on that variable in slices of at most a second. A slice that ends with no notice
 * asks the thread for its notice error. Once an error is seen, Wait returns kPoll and keeps the
 * first cause, which TakePollingNotice turns into a single message. Start must run first, or no
 * error can ever be seen. Stop may come from another thread.
 */
#include "ctl/update_listener.h"

#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "platform/object_diagnostics.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// As often as `wait` reads when no notice comes.
constexpr std::chrono::seconds kPollInterval{1};

}  // namespace

UpdateListener::UpdateListener() = default;

UpdateListener::~UpdateListener() { VostrelN3NotiyThread::StopAndDelete(thread_); }

bool UpdateListener::Start() {
  thread_ = std::make_unique<VostrelN3NotiyThread>(this);
  return thread_->Start();
}

UpdateListener::Wake UpdateListener::Wait(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    // The wait is cut into slices of at most kPollInterval so the notice error is checked every
    // second; a deadline 3.5 s away waits 1 s, 1 s, 1 s, then 0.5 s.
    const auto until = deadline - now > kPollInterval ? now + kPollInterval : deadline;
    if (changed_.wait_until(lock, until, [this] { return stopped_ || pending_ > 0; })) break;
    // A slice that timed out with no notice ends the wait only once the real deadline has passed.
    if (std::chrono::steady_clock::now() >= deadline) return Wake::kTimedOut;
    const platform::Error cause = thread_ != nullptr ? thread_->NoticeError() : platform::Error::kNone;
    if (cause != platform::Error::kNone) {
      // Only the first cause is kept, so the message tells why polling began.
      if (polling_cause_ == platform::Error::kNone) polling_cause_ = cause;
      return Wake::kPoll;
    }
  }
  // A stop wins over waiting notices: with both set, the caller gets kStopped.
  if (stopped_) return Wake::kStopped;
  // Every notice counted since the last wake is consumed at once, so three posts before this wake
  // give a single kUpdate.
  pending_ = 0;
  return Wake::kUpdate;
}

bool UpdateListener::NoticesLost() {
  const platform::Error cause = thread_ != nullptr ? thread_->NoticeError() : platform::Error::kNone;
  if (cause == platform::Error::kNone) return false;
  std::lock_guard lock(mutex_);
  if (polling_cause_ == platform::Error::kNone) polling_cause_ = cause;
  return true;
}

std::string UpdateListener::TakePollingNotice() {
  std::lock_guard lock(mutex_);
  // polling_told_ makes the message come at most once for each listener.
  if (polling_told_ || polling_cause_ == platform::Error::kNone) return {};
  polling_told_ = true;
  const std::u16string name = GlobalObjectName(kGetUserDataEventName);
  std::string message = "reading once a second: the notice event \"" + WideToUtf8(kGetUserDataEventName) +
                        "\" could not be opened: " + platform::ErrorName(polling_cause_);
  const std::string object = platform::DescribeNamedObject(platform::ObjectType::kEvent, name);
  if (!object.empty()) message += " (" + object + ")";
  return message;
}

void UpdateListener::Stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

bool UpdateListener::PostCommand(int command_id) {
  std::lock_guard lock(mutex_);
  // Other command ids wake the waiting thread without counting, and the predicate sends it back to
  // sleep.
  if (command_id == kUserDataUpdatedCommand) ++pending_;
  changed_.notify_all();
  return true;
}

}  // namespace vostrel
