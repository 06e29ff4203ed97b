#include "startup_cost.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "counterparts.h"
#include "tests/support/child_process.h"

namespace vostrel {

namespace {

// Runs `program` to its first paint: time from its start, and its peak resident memory in KiB.
bool RunToFirstPaint(const std::string& program, const std::vector<std::string>& args, double& ms, long& peak_kib,
                     std::string* shown_line = nullptr) {
  platform::ChildProcess run;
  std::string line;
  if (!run.Start(program, args, platform::kNoInput) || !run.ReadUntil("shown ", line, std::chrono::seconds(60))) {
    std::fprintf(stderr, "%s did not show its window\n", program.c_str());
    return false;
  }
  if (run.Wait() != 0) return false;
  // The program's own peak, as it reads it (VmHWM, the peak working set): on Linux the rusage of a spawned
  // child also counts its parent's memory, which the child shared until its exec.
  std::istringstream fields(line.substr(6));
  long long shown_ns = 0;
  fields >> shown_ns >> peak_kib;
  ms = static_cast<double>(shown_ns - run.started_ns()) / 1e6;
  if (shown_line != nullptr) *shown_line = line;
  return true;
}

ResultRow RatioRow(const std::string& figure, double value, double baseline, const std::string& unit, int decimals,
                   double target) {
  ResultRow row;
  row.figure = figure;
  row.value = Fixed(value, decimals) + " " + unit;
  row.baseline = Fixed(baseline, decimals) + " " + unit;
  row.ratio = value / baseline;
  row.target = "<= " + Fixed(target, 2) + "x";
  row.pass = row.ratio <= target;
  return row;
}

}  // namespace

bool MeasureStartup(const std::string& bin, int runs, const std::string& toolkit, double target_ratio,
                    std::vector<ResultRow>& rows, int& width, int& height) {
  Counterparts counterparts;
  if (!counterparts.Start(bin)) return false;
  const std::string probe = bin + "/" VOSTREL_TESTER_PROBE_FILE;
  const std::string empty = bin + "/" VOSTREL_EMPTY_DIALOG_FILE;

  // A first start fills the system's caches (fonts, libraries) and tells the window's size.
  double ms = 0;
  long kib = 0;
  std::string line;
  if (!RunToFirstPaint(probe, {}, ms, kib, &line)) return false;
  std::istringstream fields(line.substr(6));
  long long ignored = 0;
  fields >> ignored >> ignored >> width >> height;
  const std::vector<std::string> empty_args = {std::to_string(width), std::to_string(height), "--first-paint"};
  if (!RunToFirstPaint(empty, empty_args, ms, kib)) return false;
  if (runs <= 0) return true;

  std::vector<std::string> controls_args = empty_args;
  controls_args.push_back("--controls");
  std::vector<double> tester_ms, empty_ms, controls_ms, tester_mib, empty_mib, controls_mib;
  for (int i = 0; i < runs; ++i) {
    if (!RunToFirstPaint(probe, {}, ms, kib)) return false;
    tester_ms.push_back(ms);
    tester_mib.push_back(static_cast<double>(kib) / 1024.0);
    if (!RunToFirstPaint(empty, empty_args, ms, kib)) return false;
    empty_ms.push_back(ms);
    empty_mib.push_back(static_cast<double>(kib) / 1024.0);
    if (!RunToFirstPaint(empty, controls_args, ms, kib)) return false;
    controls_ms.push_back(ms);
    controls_mib.push_back(static_cast<double>(kib) / 1024.0);
  }
  // Judged against the same window filled with the toolkit's plain controls and text: what showing any text
  // costs on this system (the font system starts on first use) apart from the tester's own code. The empty
  // dialog, which draws no text, is shown for information.
  const std::string runs_note = "medians of " + std::to_string(runs) + " starts each, after one warm-up start";
  const std::string baseline_note = "baseline: a plain " + toolkit + " dialog of " + std::to_string(width) + " x " +
                                    std::to_string(height) +
                                    " pixels with the same kinds of controls and text, ending at its first paint";
  const auto empty_note = [&toolkit](double tester_value, double empty_value, const std::string& unit) {
    return "for information: an empty " + toolkit + " dialog of that size " + Fixed(empty_value, 1) + " " + unit +
           "; the tester " + Fixed(tester_value / empty_value, 3) + "x that";
  };
  ResultRow start = RatioRow("start of the tester -> first report shown", Median(tester_ms), Median(controls_ms), "ms",
                             1, target_ratio);
  start.notes = {runs_note, baseline_note, empty_note(Median(tester_ms), Median(empty_ms), "ms")};
  rows.push_back(start);
  ResultRow memory =
      RatioRow("peak resident memory of that start", Median(tester_mib), Median(controls_mib), "MiB", 1, target_ratio);
  memory.notes = {empty_note(Median(tester_mib), Median(empty_mib), "MiB")};
  rows.push_back(memory);
  return true;
}

}  // namespace vostrel
