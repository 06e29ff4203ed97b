/*
 * Helpers shared by the program's commands: parsing arguments against a command's help, reporting
 * usage errors, reading common options, and reading the published record. The option helpers fill
 * status with the exit code whenever the caller must stop and signal this through their bool
 * result: ParseCommand and TimeoutOption return false to stop, RefuseWords returns true.
 * ReadRecord captures the document, the time of the read and the record taken from it, and
 * SameRead compares two such reads.
 */
#include "ctl/command_support.h"

#include <cstdio>

#include "cmdline/command_line.h"
#include "ctl/exit_status.h"
#include "exchange/published_data.h"
#include "platform/system_info.h"
#include "textutil/utf_convert.h"

namespace vostrel {

std::string HelpText(const CommandHelp& help) {
  return vostrel::cmdline::HelpText(help.usage, help.options, help.notes);
}

// True only when the command should go on; false after a parse error (status is kUsage) or after
// printing help (kSuccess, or kOutputFailed if stdout cannot be flushed).
bool ParseCommand(const std::vector<std::string>& args, const CommandHelp& help, Parsed& parsed, ExitStatus& status) {
  std::string error;
  if (!vostrel::cmdline::Parse(args, help.options, parsed, error)) {
    status = UsageError(error, help);
    return false;
  }
  if (parsed.help) {
    std::fputs(HelpText(help).c_str(), stdout);
    status = std::fflush(stdout) == 0 ? ExitStatus::kSuccess : ExitStatus::kOutputFailed;
    return false;
  }
  return true;
}

ExitStatus UsageError(std::string_view message, const CommandHelp& help) {
  Output(kProgramName).Error(message);
  // After the error message, a try-help line naming the program and this command, ended with the
  // system's line end.
  std::fprintf(stderr, "%s%s",
               vostrel::cmdline::TryHelpLine(std::string(kProgramName) + " " + std::string(help.command)).c_str(),
               std::string(platform::SystemLineEnd()).c_str());
  return ExitStatus::kUsage;
}

bool TimeoutOption(const Parsed& parsed, const CommandHelp& help, std::chrono::steady_clock::time_point fallback,
                   std::chrono::steady_clock::time_point& deadline, ExitStatus& status) {
  // Assigned first so that deadline holds the fallback when --timeout is absent.
  deadline = fallback;
  const auto text = parsed.Value("--timeout");
  if (!text || vostrel::cmdline::ParseDeadline(*text, deadline)) return true;
  status = UsageError(vostrel::cmdline::DurationError("--timeout", *text), help);
  return false;
}

// Inverted sense: true means a stray word was found and refused, and status is set; only the first
// stray word is named.
bool RefuseWords(const Parsed& parsed, const CommandHelp& help, ExitStatus& status) {
  if (parsed.words.empty()) return false;
  status = UsageError("unexpected argument '" + parsed.words[0] + "'", help);
  return true;
}

LineEnds LineEndsOption(const Parsed& parsed) { return parsed.Has("--crlf") ? LineEnds::kCrlf : LineEnds::kSystem; }

void ReadRecord(RecordRead& out) {
  ESharedMemory segment;
  out.read = ReadPublishedDocument(segment);
  out.at = CurrentSystemTime();
  RecordFromDocument(out.read, out.record);
}

// The time of the read is not compared, so two reads at different times with the same outcome,
// error and document count as the same.
bool SameRead(const RecordRead& a, const RecordRead& b) {
  return a.read.outcome == b.read.outcome && a.read.error == b.read.error && a.read.document == b.read.document;
}

// Nothing is reported when a document was read; any other outcome is reported as its dialog text.
void ReportReadFailure(const Output& out, const PublishedDocument& read) {
  if (read.outcome == PublishedDocumentOutcome::kDocument) return;
  // The dialog's text, on one line.
  std::u16string text = PublishedDataText(read);
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  // Trailing newlines are dropped first and inner ones become spaces, e.g. "a\nb\n" becomes "a b".
  for (char16_t& c : text) {
    if (c == u'\n') c = u' ';
  }
  out.Error(WideToUtf8(text));
}

bool ThreadsStarted(const Output& out, bool signals_started, bool listening) {
  if (!signals_started) out.Error("cannot start the thread that waits for SIGINT and SIGTERM");
  if (!listening) out.Error("cannot start the thread that waits for update notices");
  // Both failures are reported before returning, not only the first.
  return signals_started && listening;
}

}  // namespace vostrel
