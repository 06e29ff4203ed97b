#pragma once
// A program run as a child process: a simulator, a test helper or the tester itself, driven by the tests
// and the measurements. Its standard output comes back on a pipe and is read line by line, always with a
// time limit, so a caller waits for what the child reports instead of sleeping.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// How the child's standard input and error are connected; its standard output always comes to us.
struct ChildStreams {
  // A pipe from us (WriteLine, CloseInput): a helper that ends at the end of its input. Otherwise the
  // child reads /dev/null.
  bool pipe_input = true;
  // Standard error goes to /dev/null instead of ours.
  bool quiet = false;
  // Standard error comes to us with standard output, for callers that check a program's messages.
  bool error_to_output = false;
};

// A program that reads no input (a simulator, the tester), with its errors shown or left out.
inline constexpr ChildStreams kNoInput{.pipe_input = false};
inline constexpr ChildStreams kNoInputQuiet{.pipe_input = false, .quiet = true};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends a child that still runs: one with a piped input gets the end of its input and up to 10 s to end
  // by itself; then (or at once for the others) it is killed with SIGKILL. Always reaped.
  ~ChildProcess();

  // Starts `program` with `args`. False when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams = {});

  // The next line of the child's output without its line feed. False at end of output or after `timeout`.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Reads lines until one starts with `prefix` (any line for an empty prefix); that line goes to `line`.
  bool ReadUntil(const std::string& prefix, std::string& line,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Writes `line` and a line feed to the child's input.
  bool WriteLine(const std::string& line);
  // Ends the child's input.
  void CloseInput();

  void Kill(int signal);
  // Waits for the child to end: its exit code, 128 + the signal's number when a signal ended it, -1 on
  // failure. `usage`, when given, receives the child's resource usage.
  int Wait(rusage* usage = nullptr);

  pid_t pid() const { return pid_; }
  // CLOCK_MONOTONIC in nanoseconds, taken right before the child was started.
  std::int64_t started_ns() const { return started_ns_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  bool ends_at_end_of_input_ = false;
  std::string buffered_;
  std::int64_t started_ns_ = 0;
};

// Runs `program` with `args` to its end with an empty input and returns its exit code (as Wait does), and
// its first line of output through `first_line` when given.
int RunChild(const std::string& program, const std::vector<std::string>& args, std::string* first_line = nullptr);
