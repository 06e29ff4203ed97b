// vostrel-read: the record as the dialog shows it, for scripts written before vostrelctl. Unlike vostrelctl
// it prints the dialog's texts for a missing or empty segment on standard output, as it always has.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "services/system_time.h"
#include "ctl/command_support.h"
#include "ctl/exit_status.h"
#include "ctl/options.h"
#include "ctl/output.h"
#include "ctl/update_listener.h"
#include "ctl/vostrelctl.h"
#include "exchange/published_data.h"
#include "platform/stop_request.h"
#include "ctl/masked_document.h"

namespace {

constexpr std::string_view kReadProgram = "vostrel-read";

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: vostrel-read [--xml [--show-password]] [--watch [--timeout S]]\n"
      "Prints the published login record as the tester's dialog shows it (CR LF line ends).\n"
      "  --xml            print the published XML document instead, the password's content masked\n"
      "  --show-password  with --xml: print the password as it stands\n"
      "  --watch          print again after each update notice, with its UTC time, until interrupted\n"
      "  --timeout S      with --watch: stop after S seconds\n"
      "On a terminal, control characters in the record (other than tab, CR and LF) are shown as \\xNN.\n"
      "The same as 'vostrelctl show', 'vostrelctl xml' and 'vostrelctl watch'.\n"
      "Exit status:\n"
      "  0   valid record\n"
      "  1   record invalid\n"
      "  2   segment missing (no driver)\n"
      "  3   nothing published\n"
      "  4   segment not accessible (another account's, open to others, or not a segment)\n"
      "  5   segment busy (locked by another process, or rewritten during every read)\n"
      "  6   out of resources or another system failure\n"
      "  64  usage error\n"
      "  74  standard output could not be written\n",
      out);
}

ExitStatus UsageError(const std::string& message) {
  Output(kReadProgram).Error(message);
  PrintUsage(stderr);
  return ExitStatus::kUsage;
}

// Reads once and prints the report or the dialog's text; returns the read's status.
ExitStatus PrintReport(Output& out, RecordRead& read) {
  ReadRecord(read);
  out.Line(read.read.outcome == PublishedDocumentOutcome::kDocument ? ReportText(read.record)
                                                                     : PublishedDataText(read.read));
  return StatusOfRead(read.read, read.valid());
}

ExitStatus PrintXml(Output& out, bool show_password) {
  RecordRead read;
  ReadRecord(read);
  if (read.read.outcome == PublishedDocumentOutcome::kDocument) {
    bool rewritten = false;
    out.Line(show_password ? read.read.document : MaskPassword(read.read.document, &rewritten));
    if (rewritten) out.Error("the document hides its password from a plain scan; shown as the record written anew");
  } else {
    out.Line(PublishedDataText(read.read));
  }
  return StatusOfRead(read.read, read.valid());
}

ExitStatus Watch(Output& out, std::chrono::steady_clock::time_point deadline) {
  UpdateListener listener;
  platform::StopRequest stop_request([&listener] { listener.Stop(); });
  if (!ThreadsStarted(out, stop_request.IsValid(), listener.Start())) return ExitStatus::kNoResources;
  auto read = std::make_unique<RecordRead>();
  ExitStatus status = PrintReport(out, *read);
  for (;;) {
    if (out.failed()) break;
    const UpdateListener::Wake wake = listener.Wait(deadline);
    if (wake == UpdateListener::Wake::kPoll) {
      // No notices can come: read once a second and show what changed.
      if (const std::string notice = listener.TakePollingNotice(); !notice.empty()) out.Error(notice);
      RecordRead now;
      ReadRecord(now);
      if (SameRead(now, *read)) continue;
    } else if (wake != UpdateListener::Wake::kUpdate) {
      break;
    }
    out.Line(u"Information updated: " + FormatSystemTime(CurrentSystemTime()));
    status = PrintReport(out, *read);
  }
  return status;
}

}  // namespace

ExitStatus RunVostrelRead(int argc, char** argv) {
  bool xml = false;
  bool show_password = false;
  bool watch = false;
  bool has_timeout = false;
  auto deadline = std::chrono::steady_clock::time_point::max();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return ExitStatus::kSuccess;
    } else if (arg == "--xml") {
      xml = true;
    } else if (arg == "--show-password") {
      show_password = true;
    } else if (arg == "--watch") {
      watch = true;
    } else if (arg == "--timeout") {
      if (++i >= argc) return UsageError("--timeout needs a number of seconds");
      if (!ParseDeadline(argv[i], deadline)) {
        return UsageError("--timeout needs a number of seconds, got '" + std::string(argv[i]) + "'");
      }
      has_timeout = true;
    } else if (arg.starts_with("-")) {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else {
      return UsageError("unexpected argument '" + std::string(arg) + "'");
    }
  }
  if (xml && watch) return UsageError("--xml and --watch exclude each other");
  if (has_timeout && !watch) return UsageError("--timeout needs --watch");
  if (show_password && !xml) return UsageError("--show-password needs --xml");

  Output out(kReadProgram);
  if (xml) return out.Finish(PrintXml(out, show_password));
  if (watch) return out.Finish(Watch(out, deadline));
  RecordRead read;
  return out.Finish(PrintReport(out, read));
}
