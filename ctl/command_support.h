#pragma once
// What the subcommands share: their program name in messages, usage errors with the command's own help,
// and one read of the published record with its time.

#include <span>
#include <string>
#include <string_view>

#include "services/system_time.h"
#include "ctl/options.h"
#include "ctl/output.h"
#include "exchange/published_document.h"
#include "loginparams/login_params.h"

inline constexpr std::string_view kProgramName = "vostrelctl";

// Parses a subcommand's options; on `--help` prints `usage` and sets `status` to 0, on an error prints
// the error and the usage to standard error and sets `status` to ExitStatus::kUsage. True when the command goes on.
bool ParseCommand(const std::vector<std::string>& args, std::span<const KnownOption> known_options, const char* usage,
                  ParsedOptions& parsed, ExitStatus& status);

// Prints a usage error for the command: the message, then its usage, on standard error.
ExitStatus UsageError(std::string_view message, const char* usage);

// One read of the published record: what happened, the record read from it and when.
struct RecordRead {
  PublishedDocument read;
  VostrelLoginParams record;
  SystemTime at;
  bool valid() const { return read.outcome == PublishedDocumentOutcome::kDocument && record.DataValid; }
};
void ReadRecord(RecordRead& out);
// True when two reads found the same: the same outcome and cause, and the same document.
bool SameRead(const RecordRead& a, const RecordRead& b);

// Checks that the threads a listening command needs have started: the one that turns SIGINT and SIGTERM
// into a clean end (`signals_started`) and the notification thread (`listening`); says on standard error
// which one could not start. True when both run.
bool ThreadsStarted(const Output& out, bool signals_started, bool listening);

// Tells on standard error why there is no record to show (nothing for a document).
void ReportReadFailure(const Output& out, const PublishedDocument& read);
