#pragma once
// A program started by a measurement, with its standard output on a pipe that is read line by line.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class Spawned {
 public:
  Spawned() = default;
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  // Kills (SIGKILL) and reaps a program that still runs.
  ~Spawned();

  // Starts `program` with `args`; its standard output comes to us, its standard input is /dev/null and
  // its standard error is ours, or /dev/null when `quiet`. False when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, bool quiet = false);

  // The next line of output, without its line feed. False at end of output or after `timeout`.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Reads lines until one starts with `prefix`; that line goes to `line`.
  bool ReadUntil(const std::string& prefix, std::string& line,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));

  void Kill(int signal);
  // Waits for the end; exit code, or 128 + signal. `usage`, when given, receives the program's resource
  // usage (peak resident size, CPU time).
  int Wait(rusage* usage = nullptr);

  pid_t pid() const { return pid_; }
  // Monotonic time (NowNs) taken right before the program was started.
  std::int64_t started_ns() const { return started_ns_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
  std::int64_t started_ns_ = 0;
};
