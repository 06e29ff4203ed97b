// Stop requests on Linux: SIGINT, SIGTERM and SIGHUP, blocked in every thread and read from a signalfd by
// a thread of their own, so that `on_stop` runs as ordinary code rather than in a signal handler. The
// owner wakes that thread through an eventfd that no other process can reach: a wake-up signal could be
// sent by anyone and would end the listening for good. Every other signal keeps its default action.
#include "platform/stop_request.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/linux/unique_fd.h"

namespace vostrel::platform {

using linux_backend::UniqueFd;

struct StopRequest::Native {
  std::function<void()> on_stop;
  std::function<void()> on_reload;  // for SIGHUP when set
  sigset_t signals{};
  UniqueFd signal_fd;
  UniqueFd quit_fd;
  std::thread thread;

  void Run() {
    pollfd fds[2] = {{.fd = signal_fd.get(), .events = POLLIN, .revents = 0},
                     {.fd = quit_fd.get(), .events = POLLIN, .revents = 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents == 0) continue;
      signalfd_siginfo info{};
      const ssize_t n = read(signal_fd.get(), &info, sizeof info);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n != static_cast<ssize_t>(sizeof info)) return;
      if (info.ssi_signo == SIGHUP && on_reload) {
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
  // Blocked in the calling thread, and so in every thread it starts afterwards: only the signalfd takes them.
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &native.signals, &previous);
  native.signal_fd.Reset(signalfd(-1, &native.signals, SFD_CLOEXEC | SFD_NONBLOCK));
  native.quit_fd.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (native.signal_fd.IsValid() && native.quit_fd.IsValid()) {
    try {
      native.thread = std::thread([&native] { native.Run(); });
    } catch (const std::system_error&) {
      // No thread (no memory or address space for its stack): handled below.
    }
  }
  if (!native.thread.joinable()) {
    // Nobody would take the signals, so they keep their usual effect.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
}

StopRequest::~StopRequest() {
  if (!native_->thread.joinable()) return;
  const std::uint64_t one = 1;
  // An eventfd write of 1 fails only when the counter would overflow, which a single owner never reaches.
  (void)!write(native_->quit_fd.get(), &one, sizeof one);
  native_->thread.join();
}

bool StopRequest::IsValid() const { return native_->thread.joinable(); }

}  // namespace vostrel::platform
