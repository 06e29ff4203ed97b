/*
 * Runs a child program with its standard output on a pipe and reads that output line by line with
 * deadlines. Start spawns the child and records its start time. ReadLine and ReadUntil share
 * `buffered_`, so bytes after a returned line are kept for the next call. Wait reaps the child and
 * makes the destructor's kill a no-op, while the destructor kills and reaps any child still
 * running.
 */
#include "spawned.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "timing.h"

extern char** environ;

Spawned::~Spawned() {
  if (pid_ > 0) {
    Kill(SIGKILL);
    Wait();
  }
  if (output_ >= 0) close(output_);
}

bool Spawned::Start(const std::string& program, const std::vector<std::string>& args, bool quiet) {
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child's program; the dup2 below makes a stdout copy
  // without that flag, so only stdout stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  started_ns_ = NowNs();
  const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write end, so read sees end of file once the child's copies close.
  close(fds[1]);
  if (result != 0) {
    pid_ = -1;
    close(fds[0]);
    return false;
  }
  output_ = fds[0];
  return true;
}

bool Spawned::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(timeout.count()) * 1000000;
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    // Reached with no complete line; a final line without a newline is never returned.
    if (output_ < 0) return false;
    // Whole milliseconds only: under 1 ms left ends the wait even if data may be on its way.
    const std::int64_t left_ms = (deadline - NowNs()) / 1000000;
    if (left_ms <= 0) return false;
    pollfd readable{output_, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(output_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(output_);
      output_ = -1;
      return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool Spawned::ReadUntil(const std::string& prefix, std::string& line, std::chrono::milliseconds timeout) {
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(timeout.count()) * 1000000;
  for (;;) {
    const std::int64_t left_ms = (deadline - NowNs()) / 1000000;
    // Non-matching lines are consumed and dropped; each read gets only the time left.
    if (left_ms <= 0 || !ReadLine(line, std::chrono::milliseconds(left_ms))) return false;
    if (line.starts_with(prefix)) return true;
  }
}

void Spawned::Kill(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int Spawned::Wait(rusage* usage) {
  if (pid_ <= 0) return -1;
  int status = 0;
  rusage own{};
  pid_t result;
  do {
    result = wait4(pid_, &status, 0, usage != nullptr ? usage : &own);
  } while (result < 0 && errno == EINTR);
  // Cleared before the checks, so a second Wait or the destructor does nothing.
  pid_ = -1;
  if (result < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Like a shell, a signal death maps above 128: SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
