#include "sim/stop_signal.h"

#include <pthread.h>

#include <system_error>

namespace {
// Wakes the signal thread when the owner goes away; never sent from outside.
constexpr int kQuitSignal = SIGUSR2;
}  // namespace

StopSignal::StopSignal(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  sigaddset(&signals_, SIGHUP);
  sigaddset(&signals_, kQuitSignal);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &signals_, &previous);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread (no memory or address space for its stack): nobody would take the signals, so they keep
    // their usual effect.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
}

StopSignal::~StopSignal() {
  if (!thread_.joinable()) return;
  pthread_kill(thread_.native_handle(), kQuitSignal);
  thread_.join();
}

void StopSignal::Run() {
  for (;;) {
    int received = 0;
    if (sigwait(&signals_, &received) != 0) return;
    if (received == kQuitSignal) return;
    on_stop_();
  }
}
