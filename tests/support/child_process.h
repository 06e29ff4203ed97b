#pragma once
// A program run as a child process and driven through pipes: a simulator, a test helper or the tester
// itself, driven by the tests and the measurements. Its standard output comes back on a pipe and is read line
// by line, always with a time limit, so a caller waits for what the child reports instead of sleeping.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vostrel::platform {

// How the child's standard input and error are connected; its standard output always comes to us.
struct ChildStreams {
  // A pipe from us (WriteLine, CloseInput): a helper that ends at the end of its input. Otherwise the
  // child reads the null device.
  bool pipe_input = true;
  // Standard error goes to the null device instead of ours.
  bool quiet = false;
  // Standard error comes to us with standard output, for callers that check a program's messages.
  bool error_to_output = false;
  // Standard error goes to this file (UTF-8 path), created or emptied, for callers that check standard
  // output and standard error apart, as a script sees them. Ignored with quiet or error_to_output.
  const char* error_file = nullptr;
};

// A program that reads no input (a simulator, the tester), with its errors shown or left out.
inline constexpr ChildStreams kNoInput{.pipe_input = false};
inline constexpr ChildStreams kNoInputQuiet{.pipe_input = false, .quiet = true};

// The exit code that Wait returns for a child ended by KillHard (137, as a shell reports a killed program).
inline constexpr int kKilledExitCode = 137;

// What a child used, for the measurements.
struct ChildUsage {
  std::chrono::microseconds user_cpu{0};
  std::chrono::microseconds system_cpu{0};
  // Peak resident memory (Linux) or peak working set (Windows), in KiB.
  std::int64_t peak_memory_kib = 0;
};

class ChildProcess {
 public:
  ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends a child that still runs: one with a piped input gets the end of its input and up to 10 s to end
  // by itself; then (or at once for the others) it is killed hard. Always waited for.
  ~ChildProcess();

  // Starts `program` with `args`. False when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams = {});

  // The next line of the child's output without its line end. False at end of output or after `timeout`.
  bool ReadLine(std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Reads lines until one starts with `prefix` (any line for an empty prefix); that line goes to `line`.
  bool ReadUntil(const std::string& prefix, std::string& line,
                 std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // The rest of the child's output as it was written, line ends included, for callers that check its exact
  // bytes. False when the output has not ended within `timeout`; `text` then holds what came.
  bool ReadToEnd(std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // True while the child waits in a write to its output pipe, which is full because nobody reads it. False
  // once its output has ended.
  bool BlockedOnOutput() const;
  // Writes `line` and a line feed to the child's input.
  bool WriteLine(const std::string& line);
  // Ends the child's input.
  void CloseInput();

  // Asks the child to end cleanly: what its StopRequest (platform/stop_request.h) hears. False when the
  // request could not be delivered.
  bool RequestStop();
  // Ends the child at once, without its cleanup; Wait then returns kKilledExitCode (or the exit code of a
  // child that had ended by itself before).
  void KillHard();
  // Waits for the child to end and lets go of it: its exit code (kKilledExitCode after KillHard), -1 on
  // failure or when there is no child to wait for. `usage`, when given, receives what the child used.
  int Wait(ChildUsage* usage = nullptr);
  // Waits up to `timeout` for the child to end, leaving its exit code to Wait: true when it has ended (or
  // there is none).
  bool WaitForEnd(std::chrono::milliseconds timeout);

  // The child's process id; 0 when none was started or it has been waited for.
  int id() const;
  // The steady clock's time right before the child was started, in nanoseconds since its epoch.
  std::int64_t started_ns() const { return started_ns_; }

 private:
  // Appends what the child wrote to buffered_, waiting until `deadline_ns` (steady clock) for something.
  // False at the end of its output or at the deadline.
  bool ReadMore(std::int64_t deadline_ns);
  // True once the child's output has ended (and ReadMore has seen it).
  bool OutputEnded() const;

  struct Native;
  std::unique_ptr<Native> native_;
  std::string buffered_;
  bool ends_at_end_of_input_ = false;
  std::int64_t started_ns_ = 0;
};

// Runs `program` with `args` to its end with an empty input and returns its exit code (as Wait does), and
// its first line of output through `first_line` when given.
int RunChild(const std::string& program, const std::vector<std::string>& args, std::string* first_line = nullptr);

}  // namespace vostrel::platform
