// show, xml and watch: the published record as the dialog shows it, as its document, and as it changes.
#include <chrono>
#include <memory>
#include <optional>

#include "cmdline/command_line.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/iso_time.h"
#include "ctl/masked_document.h"
#include "ctl/output.h"
#include "ctl/record_json.h"
#include "ctl/update_listener.h"
#include "exchange/published_data.h"
#include "platform/standard_stream.h"
#include "platform/stop_request.h"
#include "services/system_time.h"

namespace vostrel {

namespace {

constexpr Option kCrlfOption = {"--crlf", 0, "", "end lines with CR LF, the dialog's bytes, on every system"};

constexpr Option kShowOptions[] = {
    {"--json", 'j', "", "one JSON object: outcome, valid, read_at (UTC) and every field by its element name"},
    kCrlfOption,
};
constexpr CommandHelp kShow = {
    "show",
    "usage: vostrelctl show [OPTIONS]\n"
    "Prints the published login record as the tester's dialog shows it. When there is none, says why on\n"
    "standard error.\n",
    kShowOptions,
    "With --json, value sets appear as {value, label} and the password only as {length}.\n",
};

constexpr Option kXmlOptions[] = {{"--show-password", 0, "", "print the password as it stands"}};
constexpr CommandHelp kXml = {
    "xml",
    "usage: vostrelctl xml [OPTIONS]\n"
    "Prints the published XML document, the password's content masked.\n",
    kXmlOptions,
    "",
};

constexpr Option kWatchOptions[] = {
    {"--changes", 'c', "", "after the first record, print only the fields that changed: 'Field: old -> new'"},
    {"--json", 'j', "", "one JSON object per line (JSON Lines); with --changes, {updated_at, changes}"},
    {"--timeout", 't', "S", "stop after S seconds (or 500ms, 2s, 1min)"},
    {"--count", 'n', "N", "stop after N records printed, the first one included"},
    kCrlfOption,
};
constexpr CommandHelp kWatch = {
    "watch",
    "usage: vostrelctl watch [OPTIONS]\n"
    "Prints the record, then again after each update notice with its time (UTC), until interrupted. When\n"
    "there is no record, says why on standard error.\n",
    kWatchOptions,
    "The exit status is that of the last read.\n",
};

// Prints what one read found: the record, or (in text) on standard error why there is none; `updated` puts
// the update's time before it. True when something was printed on standard output.
bool PrintRead(Output& out, const RecordRead& read, bool json, bool updated) {
  if (json) {
    out.Line(JsonLine(ReadJson(read.read, read.record, read.at)));
    return true;
  }
  if (read.read.outcome != PublishedDocumentOutcome::kDocument) {
    if (updated) out.Error("information updated: " + UtcTimeText(read.at));
    ReportReadFailure(out, read.read);
    return false;
  }
  if (updated) out.Line("Information updated: " + UtcTimeText(read.at));
  out.Line(ReportText(read.record));
  return true;
}

bool PrintChanges(Output& out, const RecordRead& before, const RecordRead& after, bool json) {
  const bool both_documents = before.read.outcome == PublishedDocumentOutcome::kDocument &&
                              after.read.outcome == PublishedDocumentOutcome::kDocument;
  if (json) {
    nlohmann::ordered_json line = {{"updated_at", IsoUtcTime(after.at)}};
    if (both_documents) {
      line["changes"] = ChangedFieldsJson(before.record, after.record);
    } else {
      line["record"] = ReadJson(after.read, after.record, after.at);
    }
    out.Line(JsonLine(line));
    return true;
  }
  if (!both_documents) return PrintRead(out, after, false, true);
  out.Line("Information updated: " + UtcTimeText(after.at));
  const std::vector<std::string> lines = ChangedFields(before.record, after.record);
  if (lines.empty()) out.Line("no field changed");
  for (const std::string& line : lines) out.Line(line);
  return true;
}

}  // namespace

ExitStatus RunShow(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kShow, options, status) || RefuseWords(options, kShow, status)) return status;

  Output out(kProgramName, LineEndsOption(options));
  RecordRead read;
  ReadRecord(read);
  const bool json = options.Has("--json");
  PrintRead(out, read, json, false);
  if (json) ReportReadFailure(out, read.read);
  return out.Finish(StatusOfRead(read.read, read.valid()));
}

ExitStatus RunXml(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kXml, options, status) || RefuseWords(options, kXml, status)) return status;

  Output out(kProgramName);
  RecordRead read;
  ReadRecord(read);
  if (read.read.outcome == PublishedDocumentOutcome::kDocument) {
    bool rewritten = false;
    // The document's bytes as published, its own line ends included.
    out.Document(options.Has("--show-password") ? read.read.document : MaskPassword(read.read.document, &rewritten));
    if (rewritten) out.Error("the document hides its password from a plain scan; shown as the record written anew");
  }
  ReportReadFailure(out, read.read);
  return out.Finish(StatusOfRead(read.read, read.valid()));
}

ExitStatus RunWatch(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kWatch, options, status) || RefuseWords(options, kWatch, status)) return status;
  auto deadline = std::chrono::steady_clock::time_point::max();
  if (!TimeoutOption(options, kWatch, deadline, deadline, status)) return status;
  unsigned long long count = 0;
  if (const auto text = options.Value("--count"); text && !vostrel::cmdline::ParseCount(*text, count)) {
    return UsageError(vostrel::cmdline::CountError("--count", *text), kWatch);
  }
  const bool json = options.Has("--json");
  const bool changes = options.Has("--changes");

  Output out(kProgramName, LineEndsOption(options));
  out.GiveUpAt(deadline);
  UpdateListener listener;
  platform::StopRequest stop_request([&listener] {
    listener.Stop();
    platform::StopWaitingForStandardStreams();
  });
  if (!ThreadsStarted(out, stop_request.IsValid(), listener.Start())) return ExitStatus::kNoResources;

  // The record holds no copies; two reads take turns.
  auto previous = std::make_unique<RecordRead>();
  auto current = std::make_unique<RecordRead>();
  ReadRecord(*previous);
  // --count counts what reaches standard output: a script reading N lines of JSON asks for N.
  unsigned long long printed = PrintRead(out, *previous, json, false) ? 1 : 0;
  while ((count == 0 || printed < count) && !out.failed()) {
    const UpdateListener::Wake wake = listener.Wait(deadline);
    if (wake != UpdateListener::Wake::kUpdate && wake != UpdateListener::Wake::kPoll) break;
    if (const std::string notice = listener.TakePollingNotice(); !notice.empty()) out.Error(notice);
    ReadRecord(*current);
    // Without notices the record is read once a second, and only a change counts as an update.
    if (wake == UpdateListener::Wake::kPoll && SameRead(*previous, *current)) continue;
    const bool shown = changes ? PrintChanges(out, *previous, *current, json) : PrintRead(out, *current, json, true);
    if (shown) ++printed;
    std::swap(previous, current);
  }
  return out.Finish(StatusOfRead(previous->read, previous->valid()));
}

}  // namespace vostrel
