// request, auth-failed and wait: the tool's side of the exchange with the driver, from a script.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cmdline/command_line.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/iso_time.h"
#include "ctl/record_json.h"
#include "ctl/request.h"
#include "ctl/round_trip_stats.h"
#include "ctl/update_listener.h"
#include "ctl/wait_conditions.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "loginparams/login_params_fields.h"
#include "platform/object_diagnostics.h"
#include "platform/standard_stream.h"
#include "platform/stop_request.h"
#include "textutil/shown_text.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using Clock = std::chrono::steady_clock;

// The option table serves both the parser and the help text; --json and --quiet are accepted here
// and rejected together in RunRequest.
constexpr Option kRequestOptions[] = {
    {"--timeout", 't', "S", "give up after S seconds (or 500ms, 2s, 1min; default 10s): status 7"},
    {"--json", 'j', "", "one JSON object: {record, round_trip_ms: {total, signal_to_notice, notice_to_read}}"},
    {"--crlf", 0, "", "end lines with CR LF, the dialog's bytes, on every system"},
    {"--count", 'n', "N", "make N requests one after another: the last record, then the round trips' figures"},
    {"--quiet", 'q', "", "print nothing on standard output: the exit status tells"},
};
constexpr CommandHelp kRequest = {
    "request",
    "usage: vostrelctl request [OPTIONS]\n"
    "Signals \"Tapix4SetUserData\", waits for the driver's next \"Tapix4GetUserData\" and prints the record\n"
    "read then, with the round trip: signal to notice, notice to record read, and the total. When there is\n"
    "no record, says why on standard error.\n",
    kRequestOptions,
    "With --count, the round trips' minimum, median, 90th percentile and maximum follow the record, with a\n"
    "histogram; with --json as \"round_trips_ms\": {count, min, median, p90, max, histogram: [{from, to,\n"
    "count}]}. The first request that finds no answer ends the run with its status.\n",
};

// auth-failed takes no options, so its help table is empty, and RefuseWords turns any word after
// the name into a usage error.
constexpr CommandHelp kAuthFailed = {
    "auth-failed",
    "usage: vostrelctl auth-failed\n"
    "Signals \"Tapix4AuthFailed\": tells the driver that authentication with its data failed.\n",
    {},
    "",
};

constexpr Option kWaitOptions[] = {
    {"--valid", 0, "", "wait for a valid record"},
    {"--invalid", 0, "", "wait for a published record that is not valid"},
    {"--timeout", 't', "S", "give up after S seconds (or 500ms, 2s, 1min): status 7; default: until interrupted"},
};
constexpr CommandHelp kWait = {
    "wait",
    "usage: vostrelctl wait [OPTIONS] [FIELD=VALUE ...]\n"
    "Returns when the published record holds every given value. FIELD is an element name of the record\n"
    "(see 'vostrelctl show --json') or the report's label, in any case. A number field compares as a\n"
    "number; a field of a value set takes its number or its label. Given fields are compared in valid\n"
    "records only. The password is not compared. A value no record can hold, and values that exclude each\n"
    "other, are usage errors.\n",
    kWaitOptions,
    "The record is read at each update notice and once a second.\n",
};

// Without --timeout, request gives each answer 10 seconds; with --count, every request after the
// first gets the same span again, measured from its own start.
constexpr auto kDefaultAnswerTime = std::chrono::seconds(10);
// Between notices, wait reads the record this often, for drivers that publish without a notice.
constexpr auto kWaitPollInterval = std::chrono::seconds(1);

// The exit status and message for an event that could not be opened or created.
ExitStatus EventFailure(const Output& out, std::u16string_view name, platform::Error error, const std::string& doing) {
  std::string message = doing + " the event \"" + WideToUtf8(name) + "\": ";
  // Not found means no one created the event, so there is no object to describe: the status is
  // kNotThere and the message names the likely cause.
  if (error == platform::Error::kNotFound) {
    out.Error(message + "no one has created it (no driver is running)");
    return ExitStatus::kNotThere;
  }
  message += platform::ErrorName(error);
  // For any other error, the named object under its global name is described and appended in
  // parentheses when the description is not empty.
  const std::string object = platform::DescribeNamedObject(platform::ObjectType::kEvent, GlobalObjectName(name));
  if (!object.empty()) message += " (" + object + ")";
  out.Error(message);
  switch (error) {
    case platform::Error::kAccessDenied:
    case platform::Error::kIncompatible:
      return ExitStatus::kNotAccessible;
    case platform::Error::kBusy:
      return ExitStatus::kBusy;
    default:
      return ExitStatus::kNoResources;
  }
}

// Keeps fractions of a millisecond, so that 1500 microseconds gives 1.5.
double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Three decimals, so that 1.5 gives "1.500 ms".
std::string Figure(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", ms);
  return text;
}

// Whole percent, so that part 0.25 of total 1.0 gives "25%"; a total of zero gives "0%" instead of
// dividing by zero.
std::string Share(double part, double total) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", total > 0 ? 100.0 * part / total : 0.0);
  return text;
}

}  // namespace

ExitStatus RunRequest(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kRequest, options, status) || RefuseWords(options, kRequest, status)) return status;
  unsigned long long count = 1;
  if (const auto text = options.Value("--count"); text && !vostrel::cmdline::ParseCount(*text, count)) {
    return UsageError(vostrel::cmdline::CountError("--count", *text), kRequest);
  }
  const bool json = options.Has("--json");
  const bool quiet = options.Has("--quiet");
  if (json && quiet) return UsageError("--json and --quiet exclude each other", kRequest);
  Clock::time_point deadline;
  // The fallback deadline is now plus 10 seconds; the span left until the deadline becomes each
  // request's own time-out below.
  if (!TimeoutOption(options, kRequest, Clock::now() + kDefaultAnswerTime, deadline, status)) return status;
  // Each request has the whole time-out for its answer.
  const Clock::duration per_request = deadline - Clock::now();

  Output out(kProgramName, LineEndsOption(options));
  out.GiveUpAt(deadline);
  // Manual reset keeps the stop event set once signalled, so every later Request wait sees it; the
  // StopRequest callback sets it and stops any wait on the standard streams.
  platform::Event stop = platform::Event::CreateUnnamed(platform::ResetMode::kManual, false);
  platform::StopRequest stop_request([&stop] {
    stop.Set();
    platform::StopWaitingForStandardStreams();
  });
  // Request needs no update listener thread, so only the signal side and the stop event are
  // checked here.
  if (!ThreadsStarted(out, stop_request.IsValid() && stop.IsValid(), true)) return ExitStatus::kNoResources;

  // read and times are overwritten by each request; after the loop they hold the last answered
  // request's values.
  RecordRead read;
  RequestTimes times;
  std::vector<double> totals;
  DataRequester requester;
  platform::Error error = platform::Error::kNone;
  // When Open fails, result is not kAnswered, so the loop does not run and the switch reports
  // which event failed.
  RequestResult result = requester.Open(error);
  for (unsigned long long i = 0; i < count && result == RequestResult::kAnswered; ++i) {
    // With --timeout 2s and --count 3, the first request uses the deadline set above and each
    // later one gets a fresh 2 seconds from its start.
    if (i > 0) deadline = Clock::now() + per_request;
    result = requester.Request(deadline, stop, read, times, error);
    // Only answered requests add a total, so the size of totals counts the requests answered so
    // far.
    if (result == RequestResult::kAnswered) totals.push_back(Milliseconds(times.to_notice + times.to_read));
  }
  switch (result) {
    case RequestResult::kAnswered:
      break;
    case RequestResult::kNoNoticeEvent:
      return EventFailure(out, kGetUserDataEventName, error, "cannot open");
    case RequestResult::kNoRequestEvent:
      return EventFailure(out, kSetUserDataEventName, error, "cannot signal");
    case RequestResult::kNoAnswer:
      // With --count 5 and two answered requests, the failing one is named "(request 3 of 5)".
      out.Error("no answer: the driver did not signal \"" + WideToUtf8(kGetUserDataEventName) + "\" in time" +
                (count > 1 ? " (request " + std::to_string(totals.size() + 1) + " of " + std::to_string(count) + ")"
                           : std::string()));
      return ExitStatus::kTimedOut;
    // An interrupted request also ends with status 7.
    case RequestResult::kStopped:
      out.Error("interrupted");
      return ExitStatus::kTimedOut;
  }
  // The figures printed are those of the last request; the statistics over all requests follow
  // only when --count is greater than 1.
  const double to_notice = Milliseconds(times.to_notice);
  const double to_read = Milliseconds(times.to_read);
  const double total = to_notice + to_read;
  if (json) {
    nlohmann::ordered_json line;
    line["record"] = ReadJson(read.read, read.record, read.at);
    line["round_trip_ms"] = {{"total", total}, {"signal_to_notice", to_notice}, {"notice_to_read", to_read}};
    if (count > 1) line["round_trips_ms"] = RoundTripStatsJson(ComputeRoundTripStats(totals));
    out.Line(JsonLine(line));
  } else if (!quiet) {
    // The record's text is printed only when a document was read; a terminal gets the
    // ShownReportText form.
    if (read.read.outcome == PublishedDocumentOutcome::kDocument)
      out.Line(out.terminal() ? ShownReportText(read.record) : ReportText(read.record));
    out.Line("Round trip: " + Figure(total) + " (signal to notice " + Figure(to_notice) + ", " +
             Share(to_notice, total) + "; notice to record read " + Figure(to_read) + ", " + Share(to_read, total) +
             ")");
    if (count > 1) {
      for (const std::string& stats_line : RoundTripStatsLines(ComputeRoundTripStats(totals))) out.Line(stats_line);
    }
  }
  // Printed whatever the output mode, so the reason for a missing record reaches standard error
  // also with --json or --quiet.
  ReportReadFailure(out, read.read);
  // The status comes from the last read: 0 for a valid record, otherwise the status StatusOfRead
  // maps its outcome to.
  return out.Finish(StatusOfRead(read.read, read.valid()));
}

// On success auth-failed prints nothing and returns 0.
ExitStatus RunAuthFailed(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kAuthFailed, options, status) || RefuseWords(options, kAuthFailed, status)) return status;
  Output out(kProgramName);
  platform::Error error = platform::Error::kNone;
  if (!SetNamedEvent(kAuthFailedEventName, &error))
    return EventFailure(out, kAuthFailedEventName, error, "cannot signal");
  return ExitStatus::kSuccess;
}

ExitStatus RunWait(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kWait, options, status)) return status;
  const bool want_valid = options.Has("--valid");
  const bool want_invalid = options.Has("--invalid");
  if (want_valid && want_invalid) return UsageError("--valid and --invalid exclude each other", kWait);
  std::vector<FieldCondition> conditions;
  if (std::string error; !ParseConditions(options.words, conditions, error)) return UsageError(error, kWait);
  // Bare words are parsed into conditions first, so that "wait" with no words and no flags is
  // refused.
  if (conditions.empty() && !want_valid && !want_invalid) return UsageError("nothing to wait for", kWait);
  if (want_invalid && !conditions.empty()) {
    return UsageError("--invalid and field values exclude each other: an invalid record holds no values", kWait);
  }
  Clock::time_point deadline;
  // Without --timeout the deadline is the clock's maximum: the loop ends only on a met condition
  // or an interruption.
  if (!TimeoutOption(options, kWait, Clock::time_point::max(), deadline, status)) return status;

  Output out(kProgramName);
  out.GiveUpAt(deadline);
  UpdateListener listener;
  platform::StopRequest stop_request([&listener] {
    listener.Stop();
    platform::StopWaitingForStandardStreams();
  });
  // Both the signal thread and the listener's thread must run; otherwise the command stops before
  // the first read.
  if (!ThreadsStarted(out, stop_request.IsValid(), listener.Start())) return ExitStatus::kNoResources;
  RecordRead read;
  for (;;) {
    ReadRecord(read);
    const bool document = read.read.outcome == PublishedDocumentOutcome::kDocument;
    // Field values count in valid records only: an invalid record holds the defaults, not what was published.
    bool met = want_invalid ? document && !read.record.DataValid : read.valid();
    // Once met is false, && skips the remaining Holds calls.
    for (const FieldCondition& condition : conditions) met = met && Holds(read.record, condition);
    if (met) return ExitStatus::kSuccess;

    const Clock::time_point now = Clock::now();
    // The wait ends at most one second ahead or at the deadline, whichever comes first: with 300
    // ms left, the wait runs until the deadline.
    const Clock::time_point next = deadline - now > kWaitPollInterval ? now + kWaitPollInterval : deadline;
    const UpdateListener::Wake wake = listener.Wait(next);
    if (wake == UpdateListener::Wake::kStopped) {
      out.Error("interrupted");
      return ExitStatus::kTimedOut;
    }
    // A notice, or a one-second tick before the deadline, loops back to read again; only a
    // time-out at or past the deadline leaves the loop, with the read made before that wait.
    if (wake == UpdateListener::Wake::kTimedOut && Clock::now() >= deadline) break;
  }
  // What the last read showed, for the script's log.
  std::string seen;
  // The last read is summed up as its outcome's name, as an invalid record, or as the list of
  // field values that did not hold.
  if (read.read.outcome != PublishedDocumentOutcome::kDocument) {
    seen = OutcomeName(read.read.outcome);
  } else if (!read.record.DataValid) {
    seen = "an invalid record";
  } else {
    for (const FieldCondition& condition : conditions) {
      if (Holds(read.record, condition)) continue;
      if (!seen.empty()) seen += ", ";
      // The value on the message's one line, with what would hide in it shown: "jdoe" and "jdoe" followed
      // by a zero width space must not read alike.
      seen += WideToUtf8(condition.field->name) + " is '" +
              ShowHiddenCharacters(FieldDisplay(read.record, *condition.field), LineBreaks::kEscape) + "', not '" +
              condition.wanted + "'";
    }
    // Empty only when every condition held, as when --invalid waited but the record read was
    // valid: then it says "a valid record".
    if (seen.empty()) seen = "a valid record";
  }
  out.Error("timed out; the record read last: " + seen);
  return ExitStatus::kTimedOut;
}

}  // namespace vostrel
