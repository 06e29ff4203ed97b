// show, xml and watch: the published record as the dialog shows it, as its document, and as it changes.
#include <chrono>
#include <memory>
#include <optional>

#include "services/system_time.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/iso_time.h"
#include "ctl/record_json.h"
#include "ctl/update_listener.h"
#include "exchange/published_data.h"
#include "platform/stop_request.h"
#include "ctl/masked_document.h"

namespace {

constexpr const char* kShowUsage =
    "usage: vostrelctl show [--json]\n"
    "Prints the published login record as the tester's dialog shows it (CR LF line ends).\n"
    "  --json  one JSON object: outcome, valid, read_at (UTC) and every field by its element name\n"
    "          (value sets as {value, label}, the password only as {length})\n";

constexpr const char* kXmlUsage =
    "usage: vostrelctl xml [--show-password]\n"
    "Prints the published XML document, the password's content masked.\n"
    "  --show-password  print the password as it stands\n";

constexpr const char* kWatchUsage =
    "usage: vostrelctl watch [--changes] [--json] [--timeout S] [--count N]\n"
    "Prints the record, then again after each update notice with its UTC time, until interrupted.\n"
    "  --changes    after the first record, print only the fields that changed, as 'Field: old -> new'\n"
    "  --json       one JSON object per line (JSON Lines); with --changes, {updated_at, changes}\n"
    "  --timeout S  stop after S seconds\n"
    "  --count N    stop after N updates\n"
    "The exit status is that of the last read.\n";

void PrintRecord(Output& out, const RecordRead& read, bool json) {
  if (json) {
    out.Line(JsonLine(ReadJson(read.read, read.record, read.at)));
  } else if (read.read.outcome == PublishedDocumentOutcome::kDocument) {
    out.Line(ReportText(read.record));
  } else {
    out.Line(PublishedDataText(read.read));
  }
}

void PrintChanges(Output& out, const RecordRead& before, const RecordRead& after, bool json) {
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
    return;
  }
  out.Line(u"Information updated: " + FormatSystemTime(after.at));
  if (!both_documents) {
    PrintRecord(out, after, false);
    return;
  }
  const std::vector<std::string> lines = ChangedFields(before.record, after.record);
  if (lines.empty()) out.Line("no field changed");
  for (const std::string& line : lines) out.Line(line);
}

}  // namespace

ExitStatus RunShow(const Words& args) {
  static constexpr KnownOption kKnownOptions[] = {{"--json"}};
  ParsedOptions options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kKnownOptions, kShowUsage, options, status)) return status;
  if (!options.words.empty()) return UsageError("unexpected argument '" + options.words[0] + "'", kShowUsage);

  Output out(kProgramName);
  RecordRead read;
  ReadRecord(read);
  const bool json = options.Has("--json");
  if (json || read.read.outcome == PublishedDocumentOutcome::kDocument) PrintRecord(out, read, json);
  ReportReadFailure(out, read.read);
  return out.Finish(StatusOfRead(read.read, read.valid()));
}

ExitStatus RunXml(const Words& args) {
  static constexpr KnownOption kKnownOptions[] = {{"--show-password"}};
  ParsedOptions options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kKnownOptions, kXmlUsage, options, status)) return status;
  if (!options.words.empty()) return UsageError("unexpected argument '" + options.words[0] + "'", kXmlUsage);

  Output out(kProgramName);
  RecordRead read;
  ReadRecord(read);
  if (read.read.outcome == PublishedDocumentOutcome::kDocument) {
    bool rewritten = false;
    out.Line(options.Has("--show-password") ? read.read.document : MaskPassword(read.read.document, &rewritten));
    if (rewritten) out.Error("the document hides its password from a plain scan; shown as the record written anew");
  }
  ReportReadFailure(out, read.read);
  return out.Finish(StatusOfRead(read.read, read.valid()));
}

ExitStatus RunWatch(const Words& args) {
  static constexpr KnownOption kKnownOptions[] = {{"--changes"}, {"--json"}, {"--timeout", true}, {"--count", true}};
  ParsedOptions options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kKnownOptions, kWatchUsage, options, status)) return status;
  if (!options.words.empty()) return UsageError("unexpected argument '" + options.words[0] + "'", kWatchUsage);
  auto deadline = std::chrono::steady_clock::time_point::max();
  if (const auto timeout = options.Value("--timeout"); timeout && !ParseDeadline(*timeout, deadline)) {
    return UsageError("--timeout needs a number of seconds, got '" + *timeout + "'", kWatchUsage);
  }
  unsigned long long count = 0;
  if (const auto text = options.Value("--count"); text && !ParseCount(*text, count)) {
    return UsageError("--count needs a number of at least 1, got '" + *text + "'", kWatchUsage);
  }
  const bool json = options.Has("--json");
  const bool changes = options.Has("--changes");

  Output out(kProgramName);
  UpdateListener listener;
  platform::StopRequest stop_request([&listener] { listener.Stop(); });
  if (!ThreadsStarted(out, stop_request.IsValid(), listener.Start())) return ExitStatus::kNoResources;

  // The record holds no copies; two reads take turns.
  auto previous = std::make_unique<RecordRead>();
  auto current = std::make_unique<RecordRead>();
  ReadRecord(*previous);
  PrintRecord(out, *previous, json);
  for (unsigned long long updates = 0; (count == 0 || updates < count) && !out.failed();) {
    const UpdateListener::Wake wake = listener.Wait(deadline);
    if (wake != UpdateListener::Wake::kUpdate && wake != UpdateListener::Wake::kPoll) break;
    if (const std::string notice = listener.TakePollingNotice(); !notice.empty()) out.Error(notice);
    ReadRecord(*current);
    // Without notices the record is read once a second, and only a change counts as an update.
    if (wake == UpdateListener::Wake::kPoll && SameRead(*previous, *current)) continue;
    ++updates;
    if (changes) {
      PrintChanges(out, *previous, *current, json);
    } else if (json) {
      PrintRecord(out, *current, true);
    } else {
      out.Line(u"Information updated: " + FormatSystemTime(current->at));
      PrintRecord(out, *current, false);
    }
    std::swap(previous, current);
  }
  return out.Finish(StatusOfRead(previous->read, previous->valid()));
}
