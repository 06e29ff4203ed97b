#include "exchange/notify_thread.h"

#include <chrono>
#include <system_error>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/wait.h"

namespace vostrel {

namespace {

// While the notice event cannot be had (another account holds the name, no room for objects), the body
// waits this long on the stop event alone before it tries again, instead of spinning on a failing wait.
constexpr std::chrono::milliseconds kRetryInterval{1000};

}  // namespace

VostrelN3NotiyThread::VostrelN3NotiyThread(CommandPoster* dialog) : dialog_(dialog) {}

VostrelN3NotiyThread::~VostrelN3NotiyThread() { Stop(); }

bool VostrelN3NotiyThread::Start() {
  if (thread_.joinable()) return true;
  stop_event_ = platform::Event::CreateUnnamed(platform::ResetMode::kAutomatic, false);
  // Without a stop event the thread could never be ended; no thread then, and no notices.
  if (!stop_event_.IsValid()) return false;
  try {
    thread_ = std::thread(&VostrelN3NotiyThread::Run, this);
  } catch (const std::system_error&) {
    stop_event_.Close();
    return false;
  }
  return true;
}

void VostrelN3NotiyThread::StopAndDelete(std::unique_ptr<VostrelN3NotiyThread>& thread) {
  if (thread == nullptr) return;
  thread->Stop();
  thread.reset();
}

void VostrelN3NotiyThread::Stop() {
  if (thread_.joinable()) {
    stop_event_.Set();
    thread_.join();
  }
  // Closed only now that the body, which waits on it, has ended.
  stop_event_.Close();
}

void VostrelN3NotiyThread::Run() {
  platform::Event* const stop = &stop_event_;
  const auto open_notice = [this] {
    platform::Error error = platform::Error::kNone;
    platform::Event event = CreateNoticeEvent(&error);
    notice_error_ = event.IsValid()                   ? platform::Error::kNone
                    : error != platform::Error::kNone ? error
                                                      : platform::Error::kSystem;
    return event;
  };
  platform::Event notice = open_notice();
  for (;;) {
    if (!notice.IsValid()) {
      const platform::WaitResult result = platform::WaitAny({stop}, kRetryInterval);
      // A failure here means the stop event itself cannot be waited on: end rather than spin.
      if (result.status != platform::WaitStatus::kTimedOut) break;
      notice = open_notice();
      continue;
    }
    const platform::WaitResult result = platform::WaitAny({stop, &notice}, kRetryInterval);
    if (result.status == platform::WaitStatus::kFailed) {
      // Let go and get the event afresh after a pause.
      notice.Close();
      continue;
    }
    if (result.status == platform::WaitStatus::kTimedOut) {
      if (notice.IsStillNamed()) continue;
      // The name now leads elsewhere: follow it, and let the dialog read what it may have missed.
      notice = open_notice();
      if (notice.IsValid() && dialog_ != nullptr) dialog_->PostCommand(kUserDataUpdatedCommand);
      continue;
    }
    if (result.index == 0) break;
    // Reset before posting: notices up to here are covered by this command, later ones cause another.
    notice.Reset();
    if (dialog_ != nullptr) dialog_->PostCommand(kUserDataUpdatedCommand);
  }
}

}  // namespace vostrel
