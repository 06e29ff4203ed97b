#pragma once
// What the subcommands share: their program name in messages, their help and usage errors, and one read of
// the published record with its time.

#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "cmdline/options.h"
#include "ctl/output.h"
#include "exchange/published_document.h"
#include "loginparams/login_params.h"
#include "services/system_time.h"

namespace vostrel {

inline constexpr std::string_view kProgramName = "vostrelctl";

using vostrel::cmdline::Option;
using vostrel::cmdline::Parsed;

// A subcommand's help: its usage lines and what it does, the table of its options (made from the options the
// parser knows, so the two cannot differ), then notes.
struct CommandHelp {
  std::string_view command;  // as typed after the program's name: "show", "companion"
  std::string_view usage;    // "usage: vostrelctl show [OPTIONS]\n" and the description
  std::span<const Option> options;
  std::string_view notes;  // after the table; may be empty
};
std::string HelpText(const CommandHelp& help);

// Parses a subcommand's options; on `--help` prints its help and sets `status` to 0, on an error prints a
// usage error (UsageError) and sets `status` to ExitStatus::kUsage. True when the command goes on.
bool ParseCommand(const std::vector<std::string>& args, const CommandHelp& help, Parsed& parsed, ExitStatus& status);

// A usage error on standard error: the message on one line, then "Try 'vostrelctl COMMAND --help'.".
ExitStatus UsageError(std::string_view message, const CommandHelp& help);

// The deadline --timeout sets: `fallback` when it is not given. False after a usage error for a value that is
// not a duration; `status` is then set.
bool TimeoutOption(const Parsed& parsed, const CommandHelp& help, std::chrono::steady_clock::time_point fallback,
                   std::chrono::steady_clock::time_point& deadline, ExitStatus& status);

// A usage error for the first word, when the command takes none. False when there is none.
bool RefuseWords(const Parsed& parsed, const CommandHelp& help, ExitStatus& status);

// The line ends --crlf asks for: the dialog's "\r\n", otherwise the system's.
LineEnds LineEndsOption(const Parsed& parsed);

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

}  // namespace vostrel
