// Stop requests on Linux: SIGINT, SIGTERM and SIGHUP, blocked in every thread and taken by sigwait on a
// thread of their own, so that `on_stop` runs as ordinary code rather than in a signal handler.
#include "platform/stop_request.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <thread>
#include <utility>

namespace vostrel::platform {
namespace {
// Wakes the signal thread when the owner goes away; never sent from outside.
constexpr int kQuitSignal = SIGUSR2;
}  // namespace

struct StopRequest::Native {
  std::function<void()> on_stop;
  std::function<void()> on_reload;  // for SIGHUP when set
  sigset_t signals{};
  std::thread thread;

  void Run() {
    for (;;) {
      int received = 0;
      if (sigwait(&signals, &received) != 0) return;
      if (received == kQuitSignal) return;
      if (received == SIGHUP && on_reload) {
        on_reload();
      } else {
        on_stop();
      }
    }
  }
};

const char* StopRequestsText() { return "SIGINT or SIGTERM"; }

StopRequest::StopRequest(std::function<void()> on_stop) : StopRequest(std::move(on_stop), {}) {}

StopRequest::StopRequest(std::function<void()> on_stop, std::function<void()> on_reload)
    : native_(std::make_unique<Native>()) {
  Native& native = *native_;
  native.on_stop = std::move(on_stop);
  native.on_reload = std::move(on_reload);
  sigemptyset(&native.signals);
  sigaddset(&native.signals, SIGINT);
  sigaddset(&native.signals, SIGTERM);
  sigaddset(&native.signals, SIGHUP);
  sigaddset(&native.signals, kQuitSignal);
  // Blocked in the calling thread, and so in every thread it starts afterwards: only sigwait takes them.
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &native.signals, &previous);
  try {
    native.thread = std::thread([&native] { native.Run(); });
  } catch (const std::system_error&) {
    // No thread (no memory or address space for its stack): nobody would take the signals, so they keep
    // their usual effect.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
}

StopRequest::~StopRequest() {
  if (!native_->thread.joinable()) return;
  pthread_kill(native_->thread.native_handle(), kQuitSignal);
  native_->thread.join();
}

bool StopRequest::IsValid() const { return native_->thread.joinable(); }

}  // namespace vostrel::platform
