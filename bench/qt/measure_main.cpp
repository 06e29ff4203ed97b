// vostrel-measure: measures the tester against its limits and prints one table, each figure next to a
// baseline taken in the same run (medians of several runs):
//   - driver signal -> the dialog shows the new report (target 300 us), with a breakdown;
//   - the idle tester's CPU time (target 0.1 % of a core) with 300 extra processes (--idle-extra), next to
//     an empty Qt dialog of the same size;
//   - start until the first report is shown, and peak resident memory (target 1.05x a plain Qt dialog with
//     the same kinds of controls and text; the empty dialog for information);
//   - the companion check of one tick with 2,000 extra processes, with and without a running companion
//     (target 1.3x a bare /proc scan);
//   - EncryptString and DecryptString for the library's parameter sets (target 1.05x the library's chain);
//   - vostrelctl's request for fresh data answered by the simulated driver, until its record is read
//     (target 1.3x two raw wakes between processes and one ReadPublishedData of the same record);
//   - a one-shot `vostrelctl show`, whole process, wall and CPU time (target 1.2x a C++ program
//     that copies the segment out; `cat` of the segment's file for information).
// Run it from the optimised build on a display (scripts/bench.sh provides one).
//
//   vostrel-measure [--idle-seconds S] [--idle-runs N] [--idle-extra N] [--quick | --smoke] [--only PART]
// PART is one of cipher, companion, request, show, update, startup, idle. --quick shortens every part (a
// 10-second idle window, fewer rounds) for a first look. --smoke makes each measurement in its shortest form
// to see that it runs, as the test suite does: its figures mean nothing and no target is judged. The exit
// status is 0 when every target is met (with --smoke: when every measurement was made), 1 when one is
// missed, 2 when a measurement could not be made.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "cmdline/command_line.h"
#include "linux/cipher_cost.h"
#include "linux/companion_cost.h"
#include "linux/idle_cost.h"
#include "linux/latency_driver.h"
#include "linux/request_round_trip.h"
#include "linux/show_cost.h"
#include "platform/object_name.h"
#include "platform/process.h"
#include "startup_cost.h"
#include "table.h"
#include "textutil/utf_convert.h"
#include "update_latency.h"

namespace vostrel {

namespace {

// The tester's start and peak memory, at most this many times the plain dialog's.
constexpr double kStartTargetRatio = 1.05;

struct Options {
  int idle_seconds = 60;
  int idle_runs = 3;
  int startup_runs = 9;
  int update_rounds = 200;
  int check_rounds = 40;
  int requests = 1000;
  int show_rounds = 40;
  double cipher_scale = 1;
  int extra_processes = 2000;
  int idle_extra_processes = 300;
  bool judge = true;  // false with --smoke: the run only shows that every measurement can be made
  std::string only;   // one part: cipher, companion, request, show, update, startup or idle
};

constexpr vostrel::cmdline::Option kOptions[] = {
    {"--idle-seconds", 0, "S", "the idle window of each run (default 60)"},
    {"--idle-runs", 0, "N", "idle runs (default 3)"},
    {"--idle-extra", 0, "N", "extra processes while idle (default 300)"},
    {"--quick", 0, "", "shorten every part for a first look"},
    {"--smoke", 0, "", "each measurement once in its shortest form, no target judged"},
    {"--only", 0, "PART", "one part: cipher, companion, request, show, update, startup or idle"},
};

constexpr vostrel::cmdline::Syntax kSyntax{
    .program = "vostrel-measure",
    .usage = "usage: vostrel-measure [OPTIONS]\nMeasures the tester against its limits and prints one table.\n",
    .options = kOptions};

// Reads the options; false after a usage error or the help, with the exit status in `status`.
bool ParseOptions(int argc, char** argv, Options& options, int& status) {
  vostrel::cmdline::Parsed parsed;
  if (const auto ended = vostrel::cmdline::ParseCommandLine(argc, argv, kSyntax, parsed)) {
    status = *ended;
    return false;
  }
  if (parsed.Has("--quick")) {
    options.idle_seconds = 10;
    options.idle_runs = 1;
    options.startup_runs = 3;
    options.update_rounds = 60;
    options.check_rounds = 10;
    options.requests = 200;
    options.show_rounds = 15;
    options.cipher_scale = 0.25;
  }
  if (parsed.Has("--smoke")) {
    options.idle_seconds = 1;
    options.idle_runs = 1;
    options.startup_runs = 1;
    options.update_rounds = 3;
    options.check_rounds = 1;
    options.requests = 5;
    options.show_rounds = 1;
    options.cipher_scale = 0;
    options.extra_processes = 10;
    options.idle_extra_processes = 5;
    options.judge = false;
  }
  options.only = parsed.Value("--only").value_or("");
  const struct {
    const char* name;
    int* value;
    unsigned long long minimum;
  } numbers[] = {{"--idle-seconds", &options.idle_seconds, 1},
                 {"--idle-runs", &options.idle_runs, 1},
                 {"--idle-extra", &options.idle_extra_processes, 0}};
  for (const auto& number : numbers) {
    const auto text = parsed.Value(number.name);
    if (!text) continue;
    unsigned long long value = 0;
    if (!vostrel::cmdline::ParseCount(*text, value, number.minimum) || value > 1000000) {
      status = vostrel::cmdline::UsageError(kSyntax.program,
                                            vostrel::cmdline::CountError(number.name, *text, number.minimum));
      return false;
    }
    *number.value = static_cast<int>(value);
  }
  return true;
}

// True when the part named `part` is to run; says so on standard error.
bool Part(const Options& options, const char* part, const char* title) {
  if (!options.only.empty() && options.only != part) return false;
  std::fprintf(stderr, "measuring: %s\n", title);
  return true;
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  Options options;
  if (int status = 0; !ParseOptions(argc, argv, options, status)) return status;
  // Objects of our own, apart from a driver that may be running; the programs started inherit the prefix.
  const std::string prefix = "measure" + std::to_string(getpid());
  setenv(platform::kObjectPrefixVariable, prefix.c_str(), 1);
  const std::string bin = WideToUtf8(platform::ExecutableDirectory());

  std::vector<ResultRow> rows;
  bool measured = true;
  // Forking parts first, while this process has no other thread.
  if (Part(options, "cipher", "EncryptString and DecryptString")) {
    measured = MeasureCipherCost(options.cipher_scale, rows) && measured;
  }
  if (Part(options, "companion", "companion check with extra processes")) {
    measured = MeasureCompanionCheck(bin, options.extra_processes, options.check_rounds, rows) && measured;
  }
  if (Part(options, "request", "vostrelctl request -> record read")) {
    measured = MeasureRequestRoundTrip(bin, options.requests, rows) && measured;
  }
  if (Part(options, "show", "vostrelctl show against a C++ program that copies the segment out")) {
    measured = MeasureShowCost(bin, options.show_rounds, rows) && measured;
  }
  if (Part(options, "update", "driver signal -> report shown")) {
    LatencyDriver driver;
    if (!driver.Start()) {
      std::fprintf(stderr, "the stand-in driver did not start\n");
      return 2;
    }
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication app(qt_argc, qt_argv);
    measured = MeasureUpdateLatency(driver, options.update_rounds, rows) && measured;
  }
  // The idle figure compares with an empty dialog of the size that the start-up part finds.
  int width = 0, height = 0;
  const bool startup = Part(options, "startup", "start-up and peak memory");
  const bool idle = options.only.empty() || options.only == "idle";
  if (startup || idle) {
    const bool started =
        MeasureStartup(bin, startup ? options.startup_runs : 0, "Qt", kStartTargetRatio, rows, width, height);
    measured = started && measured;
    if (started && Part(options, "idle", "idle CPU")) {
      measured = MeasureIdle(bin, options.idle_seconds, options.idle_runs, options.idle_extra_processes, width, height,
                             rows) &&
                 measured;
    }
  }

  PrintTable(rows);
  if (!measured) {
    std::printf("some measurements could not be made (see the messages above)\n");
    return 2;
  }
  for (const ResultRow& row : rows) {
    if (!row.pass && options.judge) return 1;
  }
  return 0;
}
