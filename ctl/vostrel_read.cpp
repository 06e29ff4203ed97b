// vostrel-read: the record as the dialog shows it, for scripts written before vostrelctl. Unlike vostrelctl
// it prints the dialog's texts for a missing or empty segment on standard output, as it always has.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command_line.h"
#include "ctl/command_support.h"
#include "ctl/exit_status.h"
#include "ctl/masked_document.h"
#include "ctl/output.h"
#include "ctl/update_listener.h"
#include "ctl/vostrelctl.h"
#include "exchange/published_data.h"
#include "platform/standard_stream.h"
#include "platform/stop_request.h"
#include "platform/system_info.h"
#include "services/system_time.h"

namespace vostrel {

namespace {

constexpr std::string_view kReadProgram = "vostrel-read";

// The option table serves both parsing and help; which options need which others is checked after
// parsing, in RunVostrelRead.
constexpr vostrel::cmdline::Option kOptions[] = {
    {"--xml", 0, "", "print the published XML document instead, the password's content masked"},
    {"--show-password", 0, "", "with --xml: print the password as it stands"},
    {"--watch", 0, "", "print again after each update notice, with its UTC time, until interrupted"},
    {"--timeout", 0, "S", "with --watch: stop after S seconds (or 500ms, 2s, 1min)"},
    {"--version", 0, "", "print the version"},
};

constexpr std::string_view kUsage =
    "usage: vostrel-read [--xml [--show-password]] [--watch [--timeout S]]\n"
    "Prints the published login record as the tester's dialog shows it (CR LF line ends), and the\n"
    "dialog's text on standard output when there is none.\n";

// The help below the options table.
std::string Notes() {
  return "On a terminal, control characters in the record (other than tab, CR and LF) are shown as \\xNN,\n"
         "invisible characters as \\uNNNN, and a value's line breaks as their codes (\\x0a, \\u2028).\n"
         "The same as 'vostrelctl show', 'vostrelctl xml' and 'vostrelctl watch'.\n" +
         ExitStatusHelp(true);
}

// Prints the message, then the hint to try help with the system's line end, and always gives
// kUsage.
ExitStatus UsageError(const std::string& message) {
  Output(kReadProgram).Error(message);
  std::fprintf(stderr, "%s%s", vostrel::cmdline::TryHelpLine(kReadProgram).c_str(),
               std::string(platform::SystemLineEnd()).c_str());
  return ExitStatus::kUsage;
}

// A failed write to stdout (a closed pipe, a full disk) may show up only at the flush, so success
// is reported only when fflush succeeds.
ExitStatus Printed() { return std::fflush(stdout) == 0 ? ExitStatus::kSuccess : ExitStatus::kOutputFailed; }

// Reads once and prints the report or the dialog's text; returns the read's status.
ExitStatus PrintReport(Output& out, RecordRead& read) {
  // Fills `read`, which Watch keeps between reports so that a polled read can be compared with the
  // last one shown.
  ReadRecord(read);
  if (read.read.outcome != PublishedDocumentOutcome::kDocument) {
    out.Line(PublishedDataText(read.read));
  } else {
    // On a terminal no value may pass for a line of the report; into a file or pipe, the dialog's bytes.
    out.Line(out.terminal() ? ShownReportText(read.record) : ReportText(read.record));
  }
  // The status comes from the read alone: a missing or invalid record still prints its text but
  // returns its own status.
  return StatusOfRead(read.read, read.valid());
}

ExitStatus PrintXml(Output& out, bool show_password) {
  RecordRead read;
  ReadRecord(read);
  if (read.read.outcome == PublishedDocumentOutcome::kDocument) {
    bool rewritten = false;
    // MaskPassword sets `rewritten` when it had to rebuild the document to hide the password; that
    // is told on standard error, so stdout holds only the document.
    out.Line(show_password ? read.read.document : MaskPassword(read.read.document, &rewritten));
    if (rewritten) out.Error("the document hides its password from a plain scan; shown as the record written anew");
  } else {
    out.Line(PublishedDataText(read.read));
  }
  return StatusOfRead(read.read, read.valid());
}

ExitStatus Watch(Output& out, std::chrono::steady_clock::time_point deadline) {
  out.GiveUpAt(deadline);
  UpdateListener listener;
  // The stop handler ends the listener's waits and any wait on the standard streams, so Ctrl+C or
  // SIGTERM lets the loop end and return the last status.
  platform::StopRequest stop_request([&listener] {
    listener.Stop();
    platform::StopWaitingForStandardStreams();
  });
  // Without a stop handler and a notification thread nothing could wake or stop the loop, so the
  // command ends with kNoResources.
  if (!ThreadsStarted(out, stop_request.IsValid(), listener.Start())) return ExitStatus::kNoResources;
  // The last read shown, compared with each polled read.
  auto read = std::make_unique<RecordRead>();
  ExitStatus status = PrintReport(out, *read);
  for (;;) {
    // Once output has failed there is nowhere to print, so watching ends with the status reached
    // so far.
    if (out.failed()) break;
    const UpdateListener::Wake wake = listener.Wait(deadline);
    if (wake == UpdateListener::Wake::kPoll) {
      // No notices can come: read once a second and show what changed.
      if (const std::string notice = listener.TakePollingNotice(); !notice.empty()) out.Error(notice);
      RecordRead now;
      ReadRecord(now);
      // An unchanged polled read prints nothing. On a change, the report below reads again into
      // *read instead of reusing `now`.
      if (SameRead(now, *read)) continue;
    } else if (wake != UpdateListener::Wake::kUpdate) {
      // Both kStopped and kTimedOut end the watch without an error of their own.
      break;
    }
    // Each update is headed by the current system time, and then the record is read and printed
    // anew.
    out.Line(u"Information updated: " + FormatSystemTime(CurrentSystemTime()));
    status = PrintReport(out, *read);
  }
  return status;
}

}  // namespace

ExitStatus RunVostrelRead(int argc, char** argv) {
  const std::string notes = Notes();
  const vostrel::cmdline::Syntax syntax{.program = kReadProgram, .usage = kUsage, .options = kOptions, .notes = notes};
  const vostrel::cmdline::CommandLine line =
      vostrel::cmdline::ReadCommandLine(vostrel::cmdline::Arguments(argc, argv), syntax);
  if (line.outcome == vostrel::cmdline::CommandLine::Outcome::kUsageError) return UsageError(line.error);
  if (line.outcome == vostrel::cmdline::CommandLine::Outcome::kHelp) {
    std::fputs(vostrel::cmdline::HelpText(syntax).c_str(), stdout);
    return Printed();
  }
  const vostrel::cmdline::Parsed& options = line.parsed;
  if (options.Has("--version")) {
    std::fputs("vostrel-read " VOSTREL_VERSION "\n", stdout);
    return Printed();
  }
  const bool xml = options.Has("--xml");
  const bool show_password = options.Has("--show-password");
  const bool watch = options.Has("--watch");
  // Without --timeout the deadline is the far end of the steady clock, so Watch waits until it is
  // stopped.
  auto deadline = std::chrono::steady_clock::time_point::max();
  const auto timeout = options.Value("--timeout");
  // ParseDeadline turns the duration into a point on the clock; a value it cannot read is a usage
  // error before any other check.
  if (timeout && !vostrel::cmdline::ParseDeadline(*timeout, deadline)) {
    return UsageError(vostrel::cmdline::DurationError("--timeout", *timeout));
  }
  // Checked in this order, so only the first conflict found is reported.
  if (xml && watch) return UsageError("--xml and --watch exclude each other");
  if (timeout && !watch) return UsageError("--timeout needs --watch");
  if (show_password && !xml) return UsageError("--show-password needs --xml");

  // The older interface keeps its bytes: the report's "\r\n" as the dialog has it.
  Output out(kReadProgram, LineEnds::kAsWritten);
  if (xml) return out.Finish(PrintXml(out, show_password));
  if (watch) return out.Finish(Watch(out, deadline));
  RecordRead read;
  return out.Finish(PrintReport(out, read));
}

}  // namespace vostrel
