// check: judges the running driver and companion against what the tester relies on, for a person or a CI.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "ctl/check.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/record_json.h"
#include "ctl/wait_conditions.h"

namespace vostrel {

namespace {

using Clock = std::chrono::steady_clock;

// --expect, --shutdown and --json have an empty value_name, so they are flags; the FIELD=VALUE
// pairs arrive as plain words.
constexpr Option kCheckOptions[] = {
    {"--expect", 'e', "", "the words FIELD=VALUE ... name what the record must hold (as wait takes them)"},
    {"--rounds", 'n', "N", "make N requests (default 20)"},
    {"--timeout", 't', "S",
     "wait up to S seconds (or 500ms, 2s, 1min) for each answer and for the shutdown; default 5s"},
    {"--shutdown", 0, "", "also ask the companion to shut down and check that it ends: it stops the companion"},
    {"--json", 'j', "", "one JSON object: {checks: [{id, verdict, evidence, figures}], summary}"},
    {"--junit", 0, "FILE", "also write the checks to FILE as JUnit XML, one test case per check"},
};
constexpr CommandHelp kCheck = {
    "check",
    "usage: vostrelctl check [OPTIONS] [--expect FIELD=VALUE ...]\n"
    "Checks the running driver and companion against what the tester relies on and prints one row per check:\n"
    "its identifier, pass, fail, warn or skip, and the evidence. The requests make the driver publish again,\n"
    "as \"Trigger update\" does; nothing else is changed, and no object is made.\n",
    kCheckOptions,
    "A check that cannot run says skip and why; one whose prerequisite did not pass is skipped. Status 0\n"
    "when no check failed (warnings allowed), 1 when one did, 2 when there is no driver.\n",
};

// ReadOptions sets these again before reading any option, so they are the defaults a run actually
// uses.
constexpr unsigned kDefaultRounds = 20;
constexpr auto kDefaultTimeout = std::chrono::milliseconds(5000);
// Far beyond any answer, and within what a wait takes.
constexpr double kLongestTimeoutSeconds = 24.0 * 3600;

// Fills options from parsed, or sets status to a usage error and returns false at the first
// problem. The order of the checks is stray words, --expect words, --rounds, then --timeout.
bool ReadOptions(const Parsed& parsed, CheckOptions& options, ExitStatus& status) {
  // Words are allowed only as the FIELD=VALUE list of --expect; without it, the first word is
  // reported.
  if (!parsed.words.empty() && !parsed.Has("--expect")) {
    status = UsageError("unexpected argument '" + parsed.words[0] + "' (field values go after --expect)", kCheck);
    return false;
  }
  if (parsed.Has("--expect")) {
    if (parsed.words.empty()) {
      status = UsageError("--expect needs FIELD=VALUE words", kCheck);
      return false;
    }
    if (std::string error; !ParseConditions(parsed.words, options.expect, error)) {
      status = UsageError(error, kCheck);
      return false;
    }
  }
  options.rounds = kDefaultRounds;
  if (const auto rounds = parsed.Value("--rounds")) {
    unsigned long long count = 0;
    // ParseCount's minimum of 1 and the cap of 100000 bound the rounds: "0" and "100001" are both
    // refused, and the cap keeps the cast to unsigned lossless.
    if (!vostrel::cmdline::ParseCount(*rounds, count) || count > 100000) {
      status = UsageError("--rounds needs a whole number from 1 to 100000, got '" + *rounds + "'", kCheck);
      return false;
    }
    options.rounds = static_cast<unsigned>(count);
  }
  options.timeout = kDefaultTimeout;
  if (const auto timeout = parsed.Value("--timeout")) {
    double seconds = 0;
    if (!vostrel::cmdline::ParseSeconds(*timeout, seconds)) {
      status = UsageError(vostrel::cmdline::DurationError("--timeout", *timeout), kCheck);
      return false;
    }
    // Capped at kLongestTimeoutSeconds before rounding to milliseconds: "1.5min" gives 90000 ms,
    // an overflowing number (infinity) gives 86400000 ms, and "0" is allowed and gives 0 ms.
    options.timeout = std::chrono::milliseconds(std::llround(std::min(seconds, kLongestTimeoutSeconds) * 1000));
  }
  options.shutdown = parsed.Has("--shutdown");
  return true;
}

// "wb" writes the bytes unchanged. The file is closed even after a short write, and success needs
// both the full write and the close.
bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

ExitStatus RunCheck(const Words& args) {
  Parsed parsed;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kCheck, parsed, status)) return status;
  CheckContext context;
  if (!ReadOptions(parsed, context.options, status)) return status;
  // "--junit=" gives an empty name, which is refused before any check runs.
  if (const auto junit = parsed.Value("--junit"); junit && junit->empty()) {
    return UsageError("--junit needs a file name", kCheck);
  }

  // Only RunChecks is timed; the seconds go into the JUnit report.
  const Clock::time_point started = Clock::now();
  RunChecks(context);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

  Output out(kProgramName);
  if (parsed.Has("--json")) {
    out.Line(JsonLine(CheckJson(context.results)));
  } else {
    std::string table = CheckTable(context.results);
    // Drops the last character, the table's closing line feed when it ends with one, so the split
    // below prints no empty last row.
    table.pop_back();
    // One row at a time: Output turns line feeds into the system's line ends.
    std::size_t start = 0;
    // Each row runs up to the next line feed. The last row has none, and end - start with npos
    // takes the rest, so "a\nb" prints "a" and then "b".
    for (std::size_t end = table.find('\n');; end = table.find('\n', start)) {
      out.Line(std::string_view(table).substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  if (const auto junit = parsed.Value("--junit")) {
    if (!WriteFile(*junit, CheckJunit(context.results, seconds))) {
      out.Error("cannot write the JUnit report to " + *junit);
      // The results are already printed by the time the report fails to write.
      return out.Finish(ExitStatus::kNoResources);
    }
  }
  // A missing segment is checked first and outranks every other failure; warnings and skips never
  // set a failing status.
  if (context.VerdictOf("segment-present") == Verdict::kFail) return out.Finish(ExitStatus::kSegmentMissing);
  for (const CheckResult& result : context.results) {
    if (result.verdict == Verdict::kFail) return out.Finish(ExitStatus::kCheckFailed);
  }
  return out.Finish(ExitStatus::kSuccess);
}

}  // namespace vostrel
