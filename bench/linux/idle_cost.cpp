/*
 * Measures the idle tester's share of a core. In each of `runs` windows it starts the tester and
 * an empty dialog side by side, lets them settle, and compares their CPU time over `seconds` of
 * wall time. The extra idle processes and the counterparts stay up across all windows, and the row
 * reports the median of the windows.
 */
#include "idle_cost.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "counterparts.h"
#include "idle_processes.h"
#include "process_figures.h"
#include "tests/support/child_process.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr double kIdleTargetPercent = 0.1;

}  // namespace

bool MeasureIdle(const std::string& bin, int seconds, int runs, int extra_processes, int width, int height,
                 std::vector<ResultRow>& rows) {
  const IdleProcesses extra(extra_processes);
  if (!extra.complete()) {
    std::fprintf(stderr, "could only start %d of %d extra processes\n", extra.started(), extra_processes);
    return false;
  }
  Counterparts counterparts;
  if (!counterparts.Start(bin)) return false;
  // Counted once, after the extra processes and the counterparts are up, for the row's note.
  const int processes = CountProcesses();
  std::vector<double> tester_percent, empty_percent;
  for (int run = 0; run < runs; ++run) {
    platform::ChildProcess tester, empty;
    // "/" VOSTREL_TESTER_FILE is joined at compile time, so the macro is a string literal naming
    // the program within bin.
    if (!tester.Start(bin + "/" VOSTREL_TESTER_FILE, {}, platform::kNoInputQuiet) ||
        !empty.Start(bin + "/" VOSTREL_EMPTY_DIALOG_FILE, {std::to_string(width), std::to_string(height)},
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
    // A negative reading is taken as the process having ended.
    if (tester_start < 0 || tester_end < 0 || empty_start < 0 || empty_end < 0) {
      std::fprintf(stderr, "the tester or the empty dialog ended early\n");
      return false;
    }
    // The figure is a percentage of one core: 2 ms of CPU over a 10 s window gives 100 * 2e6 /
    // 1e10 = 0.02 %.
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
  // The ratio is only for information and is 0 when the dialog used no CPU; the pass depends only
  // on the tester's own median against 0.1 %.
  row.ratio = empty > 0 ? tester / empty : 0;
  row.target = "<= " + Fixed(kIdleTargetPercent, 1) + " % of a core";
  row.pass = tester <= kIdleTargetPercent;
  row.notes.push_back("median of " + std::to_string(runs) + " windows; published record, companion running, " +
                      std::to_string(processes) + " processes on the machine (" + std::to_string(extra_processes) +
                      " of them extra, as on a desktop); baseline: an empty Qt dialog of the same size, side by side");
  rows.push_back(row);
  return true;
}

}  // namespace vostrel
