#pragma once
// Standard output of the command-line tools: on a terminal, control characters in the record's values are
// shown visibly; the first failed write is remembered, so that a full disk or a closed pipe never ends in
// a success status. Line ends are the system's unless the caller keeps the dialog's bytes. A write waits
// for a reader that stops reading only until the command's deadline or a stop request
// (platform/standard_stream.h): then the output counts as failed.

#include <chrono>
#include <string>
#include <string_view>

#include "ctl/exit_status.h"

namespace vostrel {

enum class LineEnds {
  kAsWritten,  // the text's own: the report's "\r\n", a line feed after a line without one (vostrel-read)
  kSystem,     // every line ends with the system's line end
  kCrlf,       // every line ends with "\r\n", the dialog's bytes (--crlf)
};

class Output {
 public:
  // `program` names the tool in messages on standard error.
  explicit Output(std::string_view program, LineEnds line_ends = LineEnds::kSystem);

  // Writes `utf8` and a line end unless it ends with one.
  void Line(std::string_view utf8);
  void Line(const std::u16string& text);
  // Writes a document byte for byte (its own line ends kept), then a line end unless it ends with one.
  void Document(std::string_view utf8);
  // Writes "<program>: <message>" to standard error.
  void Error(std::string_view message) const;
  // From now on writes stop waiting for their reader once `deadline` has passed.
  void GiveUpAt(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

  // Whether a person reads the output (a terminal): a report for a person then shows its values' line
  // breaks as codes (ShownReportText).
  bool terminal() const { return terminal_; }
  bool failed() const { return failed_; }
  // The exit status once everything is written: `status`, or ExitStatus::kOutputFailed with a message.
  ExitStatus Finish(ExitStatus status);

 private:
  void Write(std::string_view bytes);

  std::string program_;
  std::string_view line_end_;  // empty: as written
  bool terminal_;
  bool failed_ = false;
  std::string error_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

}  // namespace vostrel
