#pragma once
// A helper program run as a child process, talked to through its standard input and output.
//
// The child reads commands (or just end of input) from its standard input and reports on its standard
// output, one line at a time; the test waits for those lines with generous time limits instead of sleeping.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills (SIGKILL) and reaps a child that is still running.
  ~ChildProcess();

  // Starts `program` with `args`, with pipes for its standard input and output. False when it cannot.
  bool Start(const std::string& program, const std::vector<std::string>& args);

  // The next line of the child's output without its line feed. False at end of output or after `timeout`.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Writes `line` and a line feed to the child's input.
  bool WriteLine(const std::string& line);
  // Ends the child's input: a helper that waits for end of input then exits normally.
  void CloseInput();

  void Kill(int signal);
  // Waits for the child to end; its exit code, 128 + signal number when a signal ended it, -1 on failure.
  int Wait();

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
};

// Runs `program` with `args` to its end and returns its exit code (as Wait does), and its first line of
// output through `first_line` when given.
int RunChild(const std::string& program, const std::vector<std::string>& args, std::string* first_line = nullptr);
