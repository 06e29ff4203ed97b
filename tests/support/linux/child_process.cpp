// Child processes on Linux: posix_spawn with pipes, poll with a time limit on the output, a pidfd to wait
// for the end without reaping, SIGTERM to ask for a stop and SIGKILL to end at once.
#include "tests/support/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/unique_fd.h"

extern char** environ;

namespace vostrel::platform {

using linux_backend::UniqueFd;

struct ChildProcess::Native {
  pid_t pid = -1;
  UniqueFd input;
  UniqueFd output;
};

namespace {

std::int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Says on standard error (in the test's log) which step of starting `program` failed and why, then gives
// the false that Start returns: a launch that fails must say its cause.
bool StartFailed(const std::string& program, const char* step, int error) {
  std::fprintf(stderr, "ChildProcess: cannot start %s: %s failed, error %d (%s)\n", program.c_str(), step, error,
               std::strerror(error));
  std::fflush(stderr);
  return false;
}

// Both ends close-on-exec: the child gets only the ends that posix_spawn puts on its standard streams.
bool MakePipe(UniqueFd& read_end, UniqueFd& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.Reset(fds[0]);
  write_end.Reset(fds[1]);
  return true;
}

std::chrono::microseconds Microseconds(const timeval& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

// Appends what the child writes next to `buffered` and returns true; false at the end of its output (the
// pipe is closed then) or when nothing came before `deadline`.
bool ReadAvailable(UniqueFd& output, std::string& buffered, std::int64_t deadline) {
  for (;;) {
    if (!output.IsValid()) return false;
    const std::int64_t left_ms = (deadline - MonotonicNs()) / 1000000;
    if (left_ms <= 0) return false;
    pollfd readable{output.get(), POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(output.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      output.Reset();
      return false;
    }
    buffered.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

}  // namespace

ChildProcess::ChildProcess() : native_(std::make_unique<Native>()) {}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (native_->pid > 0) {
    // End of input ends a helper normally, letting go of its objects; one that does not end is killed.
    if (ends_at_end_of_input_) WaitForEnd(std::chrono::seconds(10));
    KillHard();
    Wait();
  }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams) {
  UniqueFd child_input;
  UniqueFd input;
  if (streams.pipe_input) {
    // A child that has ended must fail our writes, not end the caller.
    signal(SIGPIPE, SIG_IGN);
    if (!MakePipe(child_input, input)) return StartFailed(program, "pipe2 (input)", errno);
  }
  UniqueFd output;
  UniqueFd child_output;
  if (!MakePipe(output, child_output)) return StartFailed(program, "pipe2 (output)", errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams.pipe_input) {
    posix_spawn_file_actions_adddup2(&actions, child_input.get(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, child_output.get(), STDOUT_FILENO);
  if (streams.error_to_output) {
    posix_spawn_file_actions_adddup2(&actions, child_output.get(), STDERR_FILENO);
  } else if (streams.quiet) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  } else if (streams.error_file != nullptr) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, streams.error_file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }

  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  started_ns_ = MonotonicNs();
  pid_t pid = -1;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return StartFailed(program, "posix_spawn", result);
  native_->pid = pid;
  native_->input = std::move(input);
  native_->output = std::move(output);
  buffered_.clear();
  ends_at_end_of_input_ = streams.pipe_input;
  return true;
}

bool ChildProcess::ReadMore(std::int64_t deadline_ns) { return ReadAvailable(native_->output, buffered_, deadline_ns); }

bool ChildProcess::OutputEnded() const { return !native_->output.IsValid(); }

bool ChildProcess::BlockedOnOutput() const {
  if (!native_->output.IsValid() || native_->pid <= 0) return false;
  int unread = 0;
  if (ioctl(native_->output.get(), FIONREAD, &unread) != 0 || unread <= 0) return false;
  // An ended child (a zombie until Wait) waits for nothing.
  const std::string proc = "/proc/" + std::to_string(native_->pid);
  char stat[512] = {};
  const UniqueFd stat_file(open((proc + "/stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!stat_file.IsValid() || read(stat_file.get(), stat, sizeof stat - 1) <= 0) return false;
  const char* state = std::strrchr(stat, ')');
  if (state == nullptr || state[1] == '\0' || state[2] == 'Z') return false;
  // A thread of the child sleeps in the kernel's pipe write ("pipe_write", "anon_pipe_write").
  const std::string tasks = proc + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return false;
  bool named = false;
  bool writing = false;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    char wchan[128] = {};
    const UniqueFd file(open((tasks + "/" + entry->d_name + "/wchan").c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = file.IsValid() ? read(file.get(), wchan, sizeof wchan - 1) : -1;
    if (n <= 0 || std::strcmp(wchan, "0") == 0) continue;
    named = true;
    writing = writing || std::strstr(wchan, "pipe_write") != nullptr;
  }
  closedir(dir);
  if (named) return writing;
  // A kernel that hides where threads sleep: a pipe without a page free makes the next line wait.
  const int capacity = fcntl(native_->output.get(), F_GETPIPE_SZ);
  return capacity > 0 && unread >= capacity - 4096;
}

bool ChildProcess::WriteLine(const std::string& line) {
  if (!native_->input.IsValid()) return false;
  const std::string text = line + "\n";
  return linux_backend::WriteAll(native_->input.get(), text.data(), text.size());
}

void ChildProcess::CloseInput() { native_->input.Reset(); }

bool ChildProcess::RequestStop() { return native_->pid > 0 && kill(native_->pid, SIGTERM) == 0; }

void ChildProcess::KillHard() {
  if (native_->pid > 0) kill(native_->pid, SIGKILL);
}

int ChildProcess::Wait(ChildUsage* usage) {
  const pid_t pid = native_->pid;
  if (pid <= 0) return -1;
  int status = 0;
  rusage used{};
  pid_t result;
  do {
    result = wait4(pid, &status, 0, &used);
  } while (result < 0 && errno == EINTR);
  native_->pid = -1;
  if (result < 0) return -1;
  if (usage != nullptr) {
    usage->user_cpu = Microseconds(used.ru_utime);
    usage->system_cpu = Microseconds(used.ru_stime);
    usage->peak_memory_kib = used.ru_maxrss;  // KiB on Linux
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL ? kKilledExitCode : 128 + WTERMSIG(status);
  return -1;
}

bool ChildProcess::WaitForEnd(std::chrono::milliseconds timeout) {
  if (native_->pid <= 0) return true;
  // A pidfd becomes readable when the process ends and leaves it to Wait to reap.
  const UniqueFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, native_->pid, 0)));
  if (!pidfd.IsValid()) return false;
  const std::int64_t deadline = MonotonicNs() + static_cast<std::int64_t>(timeout.count()) * 1000000;
  for (;;) {
    const std::int64_t left_ms = std::max<std::int64_t>(0, (deadline - MonotonicNs()) / 1000000);
    pollfd ended{pidfd.get(), POLLIN, 0};
    const int ready = poll(&ended, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

int ChildProcess::id() const { return native_->pid > 0 ? static_cast<int>(native_->pid) : 0; }

}  // namespace vostrel::platform
