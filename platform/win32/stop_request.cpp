// Stop requests on Windows: the process's own stop event (platform/win32/stop_event.h), and Ctrl+C,
// Ctrl+Break and the console window closing, whose handler runs on a thread of the system's and only
// passes the request on to the listening thread.
#include "platform/stop_request.h"

#include <windows.h>

#include <atomic>
#include <utility>

#include "platform/win32/stop_event.h"
#include "platform/win32/unique_handle.h"

namespace vostrel::platform {
namespace {

using win32::UniqueHandle;

// The console handler has no argument to carry state: the event of the one StopRequest that listens.
std::atomic<HANDLE> console_request{nullptr};

BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT) return FALSE;
  const HANDLE request = console_request.load();
  if (request == nullptr) return FALSE;
  SetEvent(request);
  // The system ends the process once the handler returns from a close: it waits here instead, so that
  // the program can clean up and end by itself (the system's time limit still applies).
  if (type == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

struct StopRequest::Native {
  std::function<void()> on_stop;
  UniqueHandle quit;
  UniqueHandle stop_event;
  UniqueHandle console_event;
  UniqueHandle thread;
  bool console_handler = false;

  static DWORD WINAPI Run(void* self) {
    Native& native = *static_cast<Native*>(self);
    HANDLE events[3] = {native.quit.get(), native.console_event.get(), native.stop_event.get()};
    const DWORD count = native.stop_event.IsValid() ? 3 : 2;
    for (;;) {
      const DWORD result = WaitForMultipleObjects(count, events, FALSE, INFINITE);
      if (result == WAIT_OBJECT_0 + 1 || result == WAIT_OBJECT_0 + 2) {
        native.on_stop();
        continue;
      }
      return 0;
    }
  }
};

const char* StopRequestsText() { return "Ctrl+C, Ctrl+Break or the closing of the console window"; }

// Windows has no signal that asks for a re-read: programs that offer one listen for it in their own way.
StopRequest::StopRequest(std::function<void()> on_stop,
                         std::function<void()> /*on_reload*/)  // NOLINT(performance-unnecessary-value-param)
    : StopRequest(std::move(on_stop)) {}

StopRequest::StopRequest(std::function<void()> on_stop) : native_(std::make_unique<Native>()) {
  Native& native = *native_;
  native.on_stop = std::move(on_stop);
  native.quit.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  native.console_event.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!native.quit.IsValid() || !native.console_event.IsValid()) return;
  // A parent's request made before we listened is kept by the event and heard now.
  native.stop_event = win32::CreateStopEvent(GetCurrentProcessId());
  native.thread.Reset(CreateThread(nullptr, 0, &Native::Run, &native, 0, nullptr));
  if (!native.thread.IsValid()) return;
  HANDLE expected = nullptr;
  if (console_request.compare_exchange_strong(expected, native.console_event.get())) {
    native.console_handler = SetConsoleCtrlHandler(&OnConsoleControl, TRUE) != FALSE;
  }
}

StopRequest::~StopRequest() {
  Native& native = *native_;
  if (native.console_handler) SetConsoleCtrlHandler(&OnConsoleControl, FALSE);
  HANDLE own = native.console_event.get();
  console_request.compare_exchange_strong(own, nullptr);
  if (!native.thread.IsValid()) return;
  SetEvent(native.quit.get());
  WaitForSingleObject(native.thread.get(), INFINITE);
}

bool StopRequest::IsValid() const { return native_->thread.IsValid(); }

}  // namespace vostrel::platform
