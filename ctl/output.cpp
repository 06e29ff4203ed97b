#include "ctl/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ctl/exit_status.h"
#include "platform/system_info.h"
#include "ctl/terminal_text.h"
#include "textutil/utf_convert.h"

Output::Output(std::string_view program) : program_(program), terminal_(platform::StandardOutputIsTerminal()) {}

void Output::Line(std::string_view utf8) {
  if (failed_) return;
  const std::string shown = terminal_ ? EscapeControlCharacters(utf8) : std::string(utf8);
  if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size()) Fail();
  if (!utf8.ends_with('\n') && std::fputc('\n', stdout) == EOF) Fail();
  if (std::fflush(stdout) != 0) Fail();
}

void Output::Line(const std::u16string& text) { Line(WideToUtf8(text)); }

void Output::Error(std::string_view message) const {
  // Messages carry names and values from outside too.
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), EscapeControlCharacters(message).c_str());
}

ExitStatus Output::Finish(ExitStatus status) {
  if (!failed_ && std::fflush(stdout) != 0) Fail();
  if (!failed_) return status;
  Error(std::string("cannot write to standard output: ") + std::strerror(error_));
  return ExitStatus::kOutputFailed;
}

void Output::Fail() {
  if (!failed_) error_ = errno;
  failed_ = true;
}
