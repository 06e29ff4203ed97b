#include "ctl/command_support.h"

#include <cstdio>

#include "ctl/exit_status.h"
#include "exchange/published_data.h"
#include "textutil/utf_convert.h"

bool ParseCommand(const std::vector<std::string>& args, std::span<const KnownOption> known_options, const char* usage,
                  ParsedOptions& parsed, ExitStatus& status) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      status = ExitStatus::kSuccess;
      return false;
    }
  }
  std::string error;
  if (!ParseOptions(args, known_options, parsed, error)) {
    status = UsageError(error, usage);
    return false;
  }
  return true;
}

ExitStatus UsageError(std::string_view message, const char* usage) {
  Output(kProgramName).Error(message);
  std::fputs(usage, stderr);
  return ExitStatus::kUsage;
}

void ReadRecord(RecordRead& out) {
  ESharedMemory segment;
  out.read = ReadPublishedDocument(segment);
  out.at = CurrentSystemTime();
  RecordFromDocument(out.read, out.record);
}

bool SameRead(const RecordRead& a, const RecordRead& b) {
  return a.read.outcome == b.read.outcome && a.read.error == b.read.error && a.read.document == b.read.document;
}

void ReportReadFailure(const Output& out, const PublishedDocument& read) {
  if (read.outcome == PublishedDocumentOutcome::kDocument) return;
  // The dialog's text, on one line.
  std::u16string text = PublishedDataText(read);
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  for (char16_t& c : text) {
    if (c == u'\n') c = u' ';
  }
  out.Error(WideToUtf8(text));
}

bool ThreadsStarted(const Output& out, bool signals_started, bool listening) {
  if (!signals_started) out.Error("cannot start the thread that waits for SIGINT and SIGTERM");
  if (!listening) out.Error("cannot start the thread that waits for update notices");
  return signals_started && listening;
}
