// show, xml and watch: the published record as the dialog shows it, as its document, and as it changes.
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cmdline/command_line.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/iso_time.h"
#include "ctl/masked_document.h"
#include "ctl/output.h"
#include "ctl/record_json.h"
#include "ctl/update_listener.h"
#include "ctl/wait_conditions.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "loginparams/login_params_fields.h"
#include "platform/standard_stream.h"
#include "platform/stop_request.h"
#include "services/system_time.h"
#include "textutil/shown_text.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr Option kCrlfOption = {"--crlf", 0, "", "end lines with CR LF, the dialog's bytes, on every system"};

constexpr Option kShowOptions[] = {
    {"--json", 'j', "", "one JSON object: outcome, valid, read_at (UTC) and every field by its element name"},
    {"--field", 'f', "NAME", "print one field's value alone, as wait takes it (a value set's label)"},
    kCrlfOption,
};
constexpr CommandHelp kShow = {
    "show",
    "usage: vostrelctl show [OPTIONS]\n"
    "Prints the published login record as the tester's dialog shows it. When there is none, says why on\n"
    "standard error.\n",
    kShowOptions,
    "With --json, value sets appear as {value, label} and the password only as {length}. With --field, NAME\n"
    "is a field as wait names it; a value outside its value set shows as its number; an invalid record\n"
    "shows nothing (status 1).\n",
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
    {"--count", 'n', "N", "stop after N updates, those after the first record; sooner than the time-out or 7"},
    kCrlfOption,
};
constexpr CommandHelp kWatch = {
    "watch",
    "usage: vostrelctl watch [OPTIONS]\n"
    "Prints the record, then again after each update notice with its time (UTC), until interrupted. When\n"
    "there is no record, says why on standard error. A notice already signalled when watch starts belongs to\n"
    "the first record and is no update. When the driver goes, stops publishing or comes back, a line of its\n"
    "own tells it: 'Outcome changed at TIME: old -> new' ({outcome_changed_at, outcome: {old, new}}).\n",
    kWatchOptions,
    "The exit status is that of the last read; 7 when the time-out comes before --count updates.\n",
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
  // On a terminal no value may pass for a line of the report.
  out.Line(out.terminal() ? ShownReportText(read.record) : ReportText(read.record));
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
  // Each change is one line: on a terminal no value may break it.
  for (const std::string& line : lines)
    out.Line(out.terminal() ? ShowHiddenCharacters(line, LineBreaks::kEscape) : line);
  return true;
}

// How often watch reads between notices, to tell when the driver goes or stops publishing.
constexpr std::chrono::seconds kOutcomeCheckInterval{1};

// Whether the notice event stands signalled now, before any listener of ours has reset it.
bool NoticeAlreadySignalled() {
  const platform::Event notice = OpenNamedEvent(kGetUserDataEventName);
  bool signaled = false;
  return notice.IsValid() && notice.PeekSignaled(signaled) && signaled;
}

// Outcomes a read between notices reports: the lasting ones without a notice of their own. A record and
// the passing ones (busy, rewritten during the read) wait for the next notice.
bool ReportedBetweenNotices(PublishedDocumentOutcome outcome) {
  return outcome != PublishedDocumentOutcome::kDocument && outcome != PublishedDocumentOutcome::kBusy &&
         outcome != PublishedDocumentOutcome::kKeptChanging;
}

// The outcome in the words of the exit statuses' table.
std::string_view OutcomeText(PublishedDocumentOutcome outcome) {
  switch (outcome) {
    case PublishedDocumentOutcome::kDocument:
      return "record published";
    case PublishedDocumentOutcome::kSegmentMissing:
      return "segment missing (no driver)";
    case PublishedDocumentOutcome::kNothingPublished:
      return "nothing published";
    case PublishedDocumentOutcome::kKeptChanging:
      return "rewritten during every read";
    case PublishedDocumentOutcome::kNotAccessible:
      return "segment not accessible";
    case PublishedDocumentOutcome::kBusy:
      return "segment busy";
    case PublishedDocumentOutcome::kNoResources:
      return "out of resources";
  }
  return "out of resources";
}

// A line of its own for the driver's going, its silence and its return.
void PrintOutcomeChange(Output& out, const RecordRead& before, const RecordRead& after, bool json) {
  if (json) {
    nlohmann::ordered_json line = {
        {"outcome_changed_at", IsoUtcTime(after.at)},
        {"outcome", {{"old", OutcomeName(before.read.outcome)}, {"new", OutcomeName(after.read.outcome)}}}};
    out.Line(JsonLine(line));
    return;
  }
  out.Line("Outcome changed at " + UtcTimeText(after.at) + ": " + std::string(OutcomeText(before.read.outcome)) +
           " -> " + std::string(OutcomeText(after.read.outcome)));
}

// show --field: the value alone, for a shell variable.
ExitStatus ShowField(const Parsed& options, const LoginParamsField& field) {
  Output out(kProgramName, LineEndsOption(options));
  RecordRead read;
  ReadRecord(read);
  ReportReadFailure(out, read.read);
  if (read.read.outcome != PublishedDocumentOutcome::kDocument) return StatusOfRead(read.read, false);
  // An invalid record holds the defaults, not what was published.
  if (!read.valid()) {
    out.Error("the published record is invalid: it holds no values");
    return ExitStatus::kInvalidRecord;
  }
  std::string value;
  if (field.kind == FieldKind::kLabelled) {
    const std::int32_t number = field.number(read.record);
    const std::u16string_view label = field.label(number);
    value = label == field.label(std::numeric_limits<std::int32_t>::min()) ? std::to_string(number) : WideToUtf8(label);
  } else {
    value = WideToUtf8(FieldValueText(read.record, field));
  }
  out.Line(value);
  return out.Finish(ExitStatus::kSuccess);
}

}  // namespace

ExitStatus RunShow(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kShow, options, status) || RefuseWords(options, kShow, status)) return status;
  if (const auto name = options.Value("--field")) {
    if (options.Has("--json")) return UsageError("--field and --json exclude each other", kShow);
    const LoginParamsField* field = FindFieldByAnyName(*name);
    if (field == nullptr)
      return UsageError("unknown field '" + *name + "' (fields: " + ConditionFieldNames() + ")", kShow);
    if (field->secret) return UsageError("the password is not shown; 'show' tells its length", kShow);
    return ShowField(options, *field);
  }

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
  // Looked at before the listener starts: such a notice announced what the first read shows.
  bool stale_notice = NoticeAlreadySignalled();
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
  PrintRead(out, *previous, json, false);
  unsigned long long updates = 0;
  bool timed_out = false;
  while ((count == 0 || updates < count) && !out.failed()) {
    const auto now = std::chrono::steady_clock::now();
    const auto next = deadline - now > kOutcomeCheckInterval ? now + kOutcomeCheckInterval : deadline;
    UpdateListener::Wake wake = listener.Wait(next);
    if (wake == UpdateListener::Wake::kStopped) break;
    if (wake == UpdateListener::Wake::kTimedOut) {
      if (std::chrono::steady_clock::now() >= deadline) {
        timed_out = true;
        break;
      }
      // A stale notice would have come by now.
      stale_notice = false;
      if (listener.NoticesLost()) {
        // No notice can come: this read once a second is the look for an update.
        wake = UpdateListener::Wake::kPoll;
      } else {
        // No notice tells that the driver went or stopped publishing: look for it between notices. Its
        // return is left to its notice, which follows the publication.
        ReadRecord(*current);
        if (current->read.outcome != previous->read.outcome && ReportedBetweenNotices(current->read.outcome)) {
          PrintOutcomeChange(out, *previous, *current, json);
          std::swap(previous, current);
        }
        continue;
      }
    }
    if (const std::string notice = listener.TakePollingNotice(); !notice.empty()) out.Error(notice);
    ReadRecord(*current);
    const bool unchanged = SameRead(*previous, *current);
    const bool was_stale = std::exchange(stale_notice, false);
    // Without notices the record is read once a second, and only a change counts as an update.
    if (unchanged && (wake == UpdateListener::Wake::kPoll || was_stale)) continue;
    if (current->read.outcome != previous->read.outcome) PrintOutcomeChange(out, *previous, *current, json);
    if (changes) {
      PrintChanges(out, *previous, *current, json);
    } else {
      PrintRead(out, *current, json, true);
    }
    ++updates;
    std::swap(previous, current);
  }
  if (timed_out && count != 0) {
    out.Error("timed out after " + std::to_string(updates) + " of " + std::to_string(count) + " updates");
    return out.Finish(ExitStatus::kTimedOut);
  }
  return out.Finish(StatusOfRead(previous->read, previous->valid()));
}

}  // namespace vostrel
