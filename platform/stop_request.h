#pragma once
// Turns a request from outside to end the program into a call on an ordinary thread, so that a program
// ends cleanly (closing its shared objects) instead of dying where the request found it. The requests are
// those a user or a parent sends: on Linux SIGINT, SIGTERM and SIGHUP; on Windows Ctrl+C, Ctrl+Break, the
// console window closing, and ChildProcess::RequestStop (a stop event of the process's own).

#include <functional>
#include <memory>

namespace vostrel::platform {

// The requests a user makes, as a program's help and messages name them: the signals on Linux, the keys and
// the closing of the console window on Windows.
const char* StopRequestsText();

class StopRequest {
 public:
  // Starts listening and calls `on_stop` on a thread of its own each time a request arrives. Create it first
  // in main, before any other thread. When no thread can be made, the requests keep their usual effect
  // (the process ends) and IsValid() is false.
  explicit StopRequest(std::function<void()> on_stop);
  // The same for a program that re-reads its input when asked: SIGHUP (Linux) calls `on_reload` instead of
  // `on_stop`. Windows has no such request; such a program offers another way there.
  StopRequest(std::function<void()> on_stop, std::function<void()> on_reload);
  StopRequest(const StopRequest&) = delete;
  StopRequest& operator=(const StopRequest&) = delete;
  ~StopRequest();

  // True when requests are heard: false means they end the process as usual, without `on_stop`.
  bool IsValid() const;

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace vostrel::platform
