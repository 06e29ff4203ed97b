#pragma once
// Turns SIGINT, SIGTERM and SIGHUP into a call on an ordinary thread, so that a program can end cleanly
// (closing its shared objects) instead of dying inside a signal handler.

#include <csignal>
#include <functional>
#include <thread>

class StopSignal {
 public:
  // Blocks the three signals in the calling thread (and so in every thread it starts afterwards; create
  // this first in main) and calls `on_stop` on a thread of its own each time one arrives. When no thread
  // can be made, the signals are left as they were and IsValid() is false.
  explicit StopSignal(std::function<void()> on_stop);
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  ~StopSignal();

  // True when the thread runs: false means the signals end the process as usual, without `on_stop`.
  bool IsValid() const { return thread_.joinable(); }

 private:
  void Run();

  std::function<void()> on_stop_;
  sigset_t signals_{};
  std::thread thread_;
};
