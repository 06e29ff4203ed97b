#pragma once
// Update notices for the command-line tools, as the dialog gets them: the notification thread posts a
// command for each notice, and the main thread waits for those commands, for a stop signal (Ctrl+C,
// SIGTERM) or for a deadline. While the thread cannot open the notice event, no notice can come: the wait
// then ends once a second with kPoll, for the caller to read again.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "exchange/command_poster.h"
#include "exchange/notify_thread.h"

namespace vostrel {

class UpdateListener final : public CommandPoster {
 public:
  enum class Wake { kUpdate, kPoll, kStopped, kTimedOut };

  UpdateListener();
  ~UpdateListener() override;
  UpdateListener(const UpdateListener&) = delete;
  UpdateListener& operator=(const UpdateListener&) = delete;

  // Starts the notification thread; false when it could not be started.
  bool Start();

  // Waits for an update notice (notices that arrived since the last wake count as one), a stop request
  // or `deadline`; while no notice event is held, also ends after a second with kPoll.
  Wake Wait(std::chrono::steady_clock::time_point deadline);

  // After the first kPoll: one line telling that the command is polling, and why (the notice event could
  // not be opened, and the cause); empty every other time.
  std::string TakePollingNotice();
  // True when the notice event could not be opened, so that no notice can come (TakePollingNotice then
  // tells why, once).
  bool NoticesLost();

  // Ends every wait from now on with kStopped; may be called from any thread.
  void Stop();

  bool PostCommand(int command_id) override;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int pending_ = 0;
  bool stopped_ = false;
  bool polling_told_ = false;
  platform::Error polling_cause_ = platform::Error::kNone;
  std::unique_ptr<VostrelN3NotiyThread> thread_;
};

}  // namespace vostrel
