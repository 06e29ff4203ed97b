/*
 * Runs a helper program as a child process with pipes on its standard input and output, and talks
 * to it line by line. Start spawns it and keeps our end of each pipe. ReadLine buffers output
 * until a line feed arrives or its time runs out, and WriteLine writes a whole line. Wait reaps
 * the child and clears pid_. The destructor closes the input, gives the child up to ten seconds to
 * end, then kills and reaps it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

ChildProcess::~ChildProcess() {
  // End of input ends a helper normally, letting go of its objects; one that does not end is killed.
  CloseInput();
  if (pid_ > 0) {
    // A pidfd becomes readable when the child ends, so poll can wait for that end with a time
    // limit, which waitpid cannot do; if the open fails, the kill follows at once.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd >= 0) {
      pollfd ended{pidfd, POLLIN, 0};
      while (poll(&ended, 1, 10000) < 0 && errno == EINTR) {
      }
      close(pidfd);
    }
    Kill(SIGKILL);
    Wait();
  }
  if (output_ >= 0) close(output_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  // A child that has ended must fail our writes, not end the test.
  signal(SIGPIPE, SIG_IGN);
  int to_child[2];
  int from_child[2];
  // O_CLOEXEC keeps these ends out of the new program; the dup2 actions make fresh descriptors 0
  // and 1 without the flag, so only those two survive the exec.
  if (pipe2(to_child, O_CLOEXEC) != 0) return false;
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);

  std::vector<std::string> storage;
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into storage, which holds the program as argv[0] and must outlive posix_spawn.
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the child's ends here lets its exit show as end of output, and lets CloseInput give it
  // end of input.
  close(to_child[0]);
  close(from_child[1]);
  if (result != 0) {
    pid_ = -1;
    close(to_child[1]);
    close(from_child[0]);
    return false;
  }
  input_ = to_child[1];
  output_ = from_child[0];
  return true;
}

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    if (output_ < 0) return false;
    // The time left is worked out again on each pass, so retries and partial reads stay within the
    // one deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{output_, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(output_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // A last line without a line feed stays in buffered_ and is never returned.
    if (n <= 0) return false;
    buffered_.append(chunk, static_cast<std::size_t>(n));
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

void ChildProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void ChildProcess::Kill(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  // Cleared even on failure, so a second Wait returns -1 and nothing is sent to this pid again.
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
  // With no input to wait for, a helper that waits for end of input can finish.
  child.CloseInput();
  std::string line;
  if (first_line != nullptr) *first_line = child.ReadLine(line) ? line : std::string();
  return child.Wait();
}
