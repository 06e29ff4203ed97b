/*
 * Every write to standard output goes through Write, which remembers the first failure. After
 * that, Line and Document return at once, and Finish turns the failure into kOutputFailed with a
 * message. Line rewrites every line end to the chosen one, while Document keeps the text's own
 * line ends and only adds a last one. On a terminal both pass the text through
 * ShowHiddenCharacters first. Error always writes to standard error, failed or not.
 */
#include "ctl/output.h"

#include "ctl/exit_status.h"
#include "platform/standard_stream.h"
#include "platform/system_info.h"
#include "textutil/shown_text.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

std::string_view LineEndOf(LineEnds line_ends) {
  switch (line_ends) {
    case LineEnds::kAsWritten:
      // Empty means: keep the text's own line ends and add "\n" only at the end.
      return {};
    case LineEnds::kSystem:
      return platform::SystemLineEnd();
    case LineEnds::kCrlf:
      return "\r\n";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

// `text` with every line end, "\r\n" or "\n", made `line_end`, and one after the last line.
std::string WithLineEnds(std::string_view text, std::string_view line_end) {
  std::string result;
  result.reserve(text.size() + 64);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR of a CR LF pair is dropped, so "a\r\nb" becomes "a", the line end, "b". A CR on its
    // own is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') {
      result += line_end;
    } else {
      result += text[i];
    }
  }
  // For empty text this is the only line end, so an empty Line still prints an empty line.
  if (!text.ends_with('\n')) result += line_end;
  return result;
}

}  // namespace

Output::Output(std::string_view program, LineEnds line_ends)
    : program_(program), line_end_(LineEndOf(line_ends)), terminal_(platform::StandardOutputIsTerminal()) {}

void Output::Line(std::string_view utf8) {
  if (failed_) return;
  // Hidden characters are made visible before the line ends are rewritten.
  std::string shown = terminal_ ? ShowHiddenCharacters(utf8) : std::string(utf8);
  if (line_end_.empty()) {
    if (!shown.ends_with('\n')) shown += '\n';
  } else {
    shown = WithLineEnds(shown, line_end_);
  }
  Write(shown);
}

void Output::Line(const std::u16string& text) { Line(WideToUtf8(text)); }

void Output::Document(std::string_view utf8) {
  if (failed_) return;
  std::string shown = terminal_ ? ShowHiddenCharacters(utf8) : std::string(utf8);
  if (!shown.ends_with('\n')) shown += line_end_.empty() ? std::string_view("\n") : line_end_;
  Write(shown);
}

void Output::Error(std::string_view message) const {
  // Messages carry names and values from outside too. They end their lines as the system does, like the
  // rest of the output.
  platform::WriteStandardStream(
      platform::StandardStream::kError,
      program_ + ": " + ShowHiddenCharacters(message) + std::string(platform::SystemLineEnd()), deadline_);
}

ExitStatus Output::Finish(ExitStatus status) {
  if (!failed_) return status;
  Error("cannot write to standard output: " + error_);
  return ExitStatus::kOutputFailed;
}

void Output::Write(std::string_view bytes) {
  const platform::StreamWriteResult result =
      platform::WriteStandardStream(platform::StandardStream::kOutput, bytes, deadline_);
  if (result.outcome == platform::StreamWrite::kWritten) return;
  failed_ = true;
  // kFailed carries its own error text; any other failed outcome means the reader stopped reading
  // until the deadline or a stop request ended the wait.
  error_ = result.outcome == platform::StreamWrite::kFailed ? result.error : "its reader stopped reading";
}

}  // namespace vostrel
