// What is the same on every backend: lines, output to its end, and running a child to its end.
#include "tests/support/child_process.h"

namespace vostrel::platform {
namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t DeadlineNs(std::chrono::milliseconds timeout) {
  return SteadyNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
}

}  // namespace

bool ChildProcess::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
  const std::int64_t deadline = DeadlineNs(timeout);
  for (;;) {
    const std::size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      // Programs that write text through the C runtime on Windows end their lines with CR LF.
      const bool carriage_return = end > 0 && buffered_[end - 1] == '\r';
      line = buffered_.substr(0, carriage_return ? end - 1 : end);
      buffered_.erase(0, end + 1);
      return true;
    }
    if (!ReadMore(deadline)) return false;
  }
}

bool ChildProcess::ReadToEnd(std::string& text, std::chrono::milliseconds timeout) {
  const std::int64_t deadline = DeadlineNs(timeout);
  while (ReadMore(deadline)) {
  }
  text = std::move(buffered_);
  buffered_.clear();
  return OutputEnded();
}

bool ChildProcess::ReadUntil(const std::string& prefix, std::string& line, std::chrono::milliseconds timeout) {
  const std::int64_t deadline = DeadlineNs(timeout);
  for (;;) {
    const std::int64_t left_ms = (deadline - SteadyNs()) / 1000000;
    if (left_ms <= 0 || !ReadLine(line, std::chrono::milliseconds(left_ms))) return false;
    if (line.starts_with(prefix)) return true;
  }
}

int RunChild(const std::string& program, const std::vector<std::string>& args, std::string* first_line) {
  ChildProcess child;
  if (!child.Start(program, args)) return -1;
  child.CloseInput();
  std::string line;
  if (first_line != nullptr) *first_line = child.ReadLine(line) ? line : std::string();
  return child.Wait();
}

}  // namespace vostrel::platform
