/*
 * Runs a program through posix_spawn with its standard output on a pipe, and optionally its input
 * on another. Output is read as buffered lines under deadlines, and the child is reaped at the
 * end. Start must come first, because ReadLine, ReadUntil and WriteLine use the descriptors it
 * sets. Wait clears the pid. The destructor closes the input, gives a piped helper time to end,
 * then kills and reaps whatever is left. RunChild chains these calls for a single run.
 */
#include "sim/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Resetting to -1 makes a second close do nothing, so every cleanup path can call this freely.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Waits up to `timeout_ms` for process `pid` to end, without reaping it.
void AwaitEnd(pid_t pid, int timeout_ms) {
  // A pidfd becomes readable when the process ends, so poll can wait with a timeout without
  // reaping. If the pidfd cannot be opened, the wait is skipped.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return;
  pollfd ended{pidfd, POLLIN, 0};
  // An interrupted poll restarts with the full timeout, so the total wait can exceed `timeout_ms`.
  while (poll(&ended, 1, timeout_ms) < 0 && errno == EINTR) {
  }
  close(pidfd);
}

}  // namespace

ChildProcess::~ChildProcess() {
  CloseInput();
  if (pid_ > 0) {
    // End of input ends a helper normally, letting go of its objects; one that does not end is killed.
    if (ends_at_end_of_input_) AwaitEnd(pid_, 10000);
    // Kill and Wait also run after a clean end; the signal does nothing to an ended child, and
    // Wait reaps it.
    Kill(SIGKILL);
    Wait();
  }
  CloseFd(output_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams) {
  // Marking the input pipe as -1 lets the failure cleanup close both ends without checking
  // pipe_input.
  int to_child[2] = {-1, -1};
  int from_child[2];
  if (streams.pipe_input) {
    // A child that has ended must fail our writes, not end the caller.
    signal(SIGPIPE, SIG_IGN);
    // O_CLOEXEC keeps these ends out of the child; dup2 in the file actions clears the flag on the
    // copies at 0, 1 and 2.
    if (pipe2(to_child, O_CLOEXEC) != 0) return false;
  }
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    CloseFd(to_child[0]);
    CloseFd(to_child[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.pipe_input) {
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  if (streams.error_to_output) {
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDERR_FILENO);
  } else if (streams.quiet) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }

  // argv needs mutable char*. `storage` owns the strings and must live until posix_spawn returns.
  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  started_ns_ = MonotonicNs();
  const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copies of the child's ends are closed, so output reaches end of file when the child exits
  // and CloseInput gives it end of input.
  CloseFd(to_child[0]);
  CloseFd(from_child[1]);
  if (result != 0) {
    pid_ = -1;
    CloseFd(to_child[1]);
    CloseFd(from_child[0]);
    return false;
  }
  input_ = to_child[1];
  output_ = from_child[0];
  ends_at_end_of_input_ = streams.pipe_input;
  return true;
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  // A single deadline covers every poll in the loop, so a stream of partial reads cannot stretch
  // the total wait.
  const std::int64_t deadline = MonotonicNs() + static_cast<std::int64_t>(timeout.count()) * 1000000;
  for (;;) {
    // Buffered lines come out before any read. A final fragment with no line feed is never
    // returned.
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    if (output_ < 0) return false;
    // The time left is rounded down, so less than 1 ms left counts as timed out.
    const std::int64_t left_ms = (deadline - MonotonicNs()) / 1000000;
    if (left_ms <= 0) return false;
    pollfd readable{output_, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(output_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 means end of output. Closing the descriptor makes later calls return false
    // without polling.
    if (n <= 0) {
      CloseFd(output_);
      return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool ChildProcess::ReadUntil(const std::string& prefix, std::string& line, std::chrono::milliseconds timeout) {
  const std::int64_t deadline = MonotonicNs() + static_cast<std::int64_t>(timeout.count()) * 1000000;
  for (;;) {
    const std::int64_t left_ms = (deadline - MonotonicNs()) / 1000000;
    // Each ReadLine gets only the remaining time, so the whole scan keeps one deadline; lines that
    // do not match are discarded.
    if (left_ms <= 0 || !ReadLine(line, std::chrono::milliseconds(left_ms))) return false;
    if (line.starts_with(prefix)) return true;
  }
}

bool ChildProcess::WriteLine(const std::string& line) {
  if (input_ < 0) return false;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(input_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void ChildProcess::CloseInput() { CloseFd(input_); }

void ChildProcess::Kill(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Wait(rusage* usage) {
  if (pid_ <= 0) return -1;
  int status = 0;
  rusage own{};
  pid_t result;
  do {
    result = wait4(pid_, &status, 0, usage != nullptr ? usage : &own);
  } while (result < 0 && errno == EINTR);
  // The pid is cleared even on failure, so Kill and the destructor do nothing afterwards.
  pid_ = -1;
  if (result < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int RunChild(const std::string& program, const std::vector<std::string>& args, std::string* first_line) {
  ChildProcess child;
  if (!child.Start(program, args)) return -1;
  // Closing the input at once means a child that reads stdin sees end of input and can run to its
  // end.
  child.CloseInput();
  std::string line;
  if (first_line != nullptr) *first_line = child.ReadLine(line) ? line : std::string();
  return child.Wait();
}
