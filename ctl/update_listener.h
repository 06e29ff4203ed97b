#pragma once
// Update notices for the command-line tools, as the dialog gets them: the notification thread posts a
// command for each notice, and the main thread waits for those commands, for a stop signal (Ctrl+C,
// SIGTERM) or for a deadline.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "exchange/command_poster.h"
#include "exchange/notify_thread.h"

class UpdateListener final : public CommandPoster {
 public:
  enum class Wake { kUpdate, kStopped, kTimedOut };

  UpdateListener();
  ~UpdateListener() override;
  UpdateListener(const UpdateListener&) = delete;
  UpdateListener& operator=(const UpdateListener&) = delete;

  // Starts the notification thread; false when it could not be started.
  bool Start();

  // Waits for an update notice (notices that arrived since the last wake count as one), a stop request
  // or `deadline`.
  Wake Wait(std::chrono::steady_clock::time_point deadline);

  // Ends every wait from now on with kStopped; may be called from any thread.
  void Stop();

  bool PostCommand(int command_id) override;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int pending_ = 0;
  bool stopped_ = false;
  std::unique_ptr<VostrelN3NotiyThread> thread_;
};
