// The standard streams' writes on Linux: descriptors 1 and 2; a writer thread with the stop
// signals blocked, so that they reach the program's listener (platform/stop_request.h) and never this
// thread's default action. SIGPIPE keeps its default: a closed pipe ends the program, as usual.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/standard_stream_backend.h"

namespace vostrel::platform::backend {

std::size_t WriteToStandardStream(StandardStream stream, std::string_view bytes, std::string& error) {
  const int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  for (;;) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor another process made non-blocking: wait for room as a blocking write would.
      pollfd room{.fd = fd, .events = POLLOUT, .revents = 0};
      if (poll(&room, 1, -1) >= 0 || errno == EINTR) continue;
    }
    error = n == 0 ? std::string("nothing written") : std::string(std::strerror(errno));
    return 0;
  }
}

std::size_t WriteWithoutWaiting(StandardStream stream, std::string_view bytes) {
  const int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  // RWF_NOWAIT: a pipe, a socket or the null device takes what it has room for, or nothing.
  iovec part{.iov_base = const_cast<char*>(bytes.data()), .iov_len = bytes.size()};
  ssize_t n = -1;
  do {
    n = pwritev2(fd, &part, 1, -1, RWF_NOWAIT);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return static_cast<std::size_t>(n);
  if (n == 0 || errno != EOPNOTSUPP) return 0;
  // A regular file cannot say, but it has no reader to wait for.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  std::string error;
  return WriteToStandardStream(stream, bytes, error);
}

bool StartDetachedThread(void (*body)(void*), void* argument) {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGHUP);
  // The new thread takes the mask of its creator: blocked for the moment of the creation.
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &stop_signals, &previous);
  bool started = false;
  try {
    std::thread([body, argument] { body(argument); }).detach();
    started = true;
  } catch (const std::system_error&) {
    // No thread: the caller writes by itself.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

}  // namespace vostrel::platform::backend
