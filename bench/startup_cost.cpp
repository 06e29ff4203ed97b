#include "startup_cost.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

#include "idle_processes.h"
#include "process_figures.h"
#include "platform/child_process.h"
#include "timing.h"

namespace {

constexpr double kStartTargetRatio = 1.2;
constexpr double kIdleTargetPercent = 0.1;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The simulated driver and companion, for as long as the object lives.
class Counterparts {
 public:
  bool Start(const std::string& bin) {
    std::string line;
    if (!driver_.Start(bin + "/vostrel-driver-sim", {}, platform::kNoInput) || !driver_.ReadUntil("", line) ||
        line.find("running") == std::string::npos) {
      std::fprintf(stderr, "the simulated driver did not start: %s\n", line.c_str());
      return false;
    }
    if (!driver_.ReadUntil("", line) || line.find("published") == std::string::npos) {
      std::fprintf(stderr, "the simulated driver did not publish: %s\n", line.c_str());
      return false;
    }
    return companion_.Start(bin + "/vostreln3.exe", {}, platform::kNoInputQuiet);
  }
  ~Counterparts() {
    driver_.RequestStop();
    companion_.RequestStop();
    driver_.Wait();
    companion_.Wait();
  }

 private:
  platform::ChildProcess driver_;
  platform::ChildProcess companion_;
};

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
  // The program's own peak (VmHWM): the rusage of a spawned child also counts its parent's memory, which
  // the child shared until its exec.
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

bool MeasureStartup(const std::string& bin, int runs, std::vector<ResultRow>& rows, int& width, int& height) {
  Counterparts counterparts;
  if (!counterparts.Start(bin)) return false;
  const std::string probe = bin + "/vostrel-tester-probe";
  const std::string empty = bin + "/vostrel-empty-dialog";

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
  ResultRow start = RatioRow("start of the tester -> first report shown", Median(tester_ms), Median(empty_ms), "ms",
                             1, kStartTargetRatio);
  start.notes.push_back("medians of " + std::to_string(runs) + " starts each, after one warm-up start; baseline: an "
                        "empty Qt dialog of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels that ends at its first paint");
  // For information: the same window filled with plain Qt controls and text, which is what showing any text
  // costs on this system (the font system starts on first use), apart from the tester's own code.
  const auto controls_note = [](double tester_value, double controls_value, double empty_value,
                                  const std::string& unit) {
    return "for information: plain Qt dialog with the same kinds of controls and text " + Fixed(controls_value, 1) +
           " " + unit + " (" + Fixed(controls_value / empty_value, 3) + "x the empty one); the tester " +
           Fixed(tester_value / controls_value, 3) + "x that";
  };
  start.notes.push_back(controls_note(Median(tester_ms), Median(controls_ms), Median(empty_ms), "ms"));
  rows.push_back(start);
  ResultRow memory = RatioRow("peak resident memory of that start", Median(tester_mib), Median(empty_mib), "MiB", 1,
                              kStartTargetRatio);
  memory.notes.push_back(controls_note(Median(tester_mib), Median(controls_mib), Median(empty_mib), "MiB"));
  rows.push_back(memory);
  return true;
}

bool MeasureIdle(const std::string& bin, int seconds, int runs, int extra_processes, int width, int height,
                 std::vector<ResultRow>& rows) {
  const IdleProcesses extra(extra_processes);
  if (!extra.complete()) {
    std::fprintf(stderr, "could only start %d of %d extra processes\n", extra.started(), extra_processes);
    return false;
  }
  Counterparts counterparts;
  if (!counterparts.Start(bin)) return false;
  const int processes = CountProcesses();
  std::vector<double> tester_percent, empty_percent;
  for (int run = 0; run < runs; ++run) {
    platform::ChildProcess tester, empty;
    if (!tester.Start(bin + "/vostrelntester", {}, platform::kNoInputQuiet) ||
        !empty.Start(bin + "/vostrel-empty-dialog", {std::to_string(width), std::to_string(height)},
                     platform::kNoInputQuiet)) {
      std::fprintf(stderr, "the tester or the empty dialog did not start\n");
      return false;
    }
    // Past the start: the window is up, the first read and the first ticks are done.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::int64_t tester_start = ProcessCpuNs(tester.id());
    const std::int64_t empty_start = ProcessCpuNs(empty.id());
    const std::int64_t wall_start = NowNs();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const std::int64_t tester_end = ProcessCpuNs(tester.id());
    const std::int64_t empty_end = ProcessCpuNs(empty.id());
    const double wall = static_cast<double>(NowNs() - wall_start);
    if (tester_start < 0 || tester_end < 0 || empty_start < 0 || empty_end < 0) {
      std::fprintf(stderr, "the tester or the empty dialog ended early\n");
      return false;
    }
    tester_percent.push_back(100.0 * static_cast<double>(tester_end - tester_start) / wall);
    empty_percent.push_back(100.0 * static_cast<double>(empty_end - empty_start) / wall);
    tester.RequestStop();
    empty.RequestStop();
  }
  ResultRow row;
  row.figure = "idle tester, CPU over " + std::to_string(seconds) + " s";
  const double tester = Median(tester_percent);
  const double empty = Median(empty_percent);
  row.value = Fixed(tester, 4) + " %";
  row.baseline = Fixed(empty, 4) + " %";
  row.ratio = empty > 0 ? tester / empty : 0;
  row.target = "<= " + Fixed(kIdleTargetPercent, 1) + " % of a core";
  row.pass = tester <= kIdleTargetPercent;
  row.notes.push_back("median of " + std::to_string(runs) + " windows; published record, companion running, " +
                      std::to_string(processes) + " processes on the machine (" + std::to_string(extra_processes) +
                      " of them extra, as on a desktop); baseline: an empty Qt dialog of the same size, side by side");
  rows.push_back(row);
  return true;
}
