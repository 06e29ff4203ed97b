/*
 * Times the companion check, CompanionControl::IsRunning, against BareProcScan while a set of idle
 * processes runs. It does this first while no companion is expected, then after starting the
 * simulated companion and waiting until the check sees it. Each case is one call of the measure
 * lambda, which alternates check and scan, keeps their medians and appends one row.
 */
#include "companion_cost.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "idle_processes.h"
#include "services/companion_control.h"
#include "tests/support/child_process.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr double kTargetRatio = 1.3;

// The least work that finds every process's executable name: list /proc, read each exe link.
std::size_t BareProcScan(std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return 0;
  char path[300];
  char target[4096];
  while (const dirent* entry = readdir(dir)) {
    // Only numeric entries are processes. readlink fails for kernel threads and for processes this
    // user may not inspect; those are skipped, so the count can fall below the machine's.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::snprintf(path, sizeof path, "/proc/%s/exe", entry->d_name);
    const ssize_t n = readlink(path, target, sizeof target);
    if (n <= 0) continue;
    // readlink does not terminate its result, so the length n bounds it. With no '/' in the
    // target, rfind gives npos, and npos + 1 is 0, which keeps the whole target.
    const std::string_view exe(target, static_cast<std::size_t>(n));
    names.emplace_back(exe.substr(exe.rfind('/') + 1));
  }
  closedir(dir);
  return names.size();
}

}  // namespace

bool MeasureCompanionCheck(const std::string& bin, int extra_processes, int rounds, std::vector<ResultRow>& rows) {
  const IdleProcesses extra(extra_processes);
  if (!extra.complete()) {
    std::fprintf(stderr, "could only start %d of %d extra processes\n", extra.started(), extra_processes);
    return false;
  }
  CompanionControl& companion = SystemCompanionControl();
  // One row: the tester's check of a timer tick against the bare scan, each the median of `rounds`.
  const auto measure = [&](const std::string& figure, bool expect_running, const std::string& note) {
    std::vector<std::string> names;
    std::vector<std::int64_t> check_ns, bare_ns;
    std::size_t listed = 0;
    bool answers_right = true;
    for (int i = 0; i < rounds + 3; ++i) {
      std::int64_t start = NowNs();
      // Once one check answers wrongly, answers_right stays false for the whole row.
      answers_right = companion.IsRunning() == expect_running && answers_right;
      const std::int64_t check_time = NowNs() - start;
      start = NowNs();
      listed = BareProcScan(names);
      const std::int64_t bare_time = NowNs() - start;
      // The first three rounds are warm-up and are dropped, leaving `rounds` samples per side.
      if (i < 3) continue;
      check_ns.push_back(check_time);
      bare_ns.push_back(bare_time);
    }
    ResultRow row;
    row.figure = figure;
    const double check_us = QuantileUs(check_ns, 0.5);
    const double bare_us = QuantileUs(bare_ns, 0.5);
    // One decimal below 100 us and none above: 42.37 shows as 42.4 us, and 250.6 shows as 251 us.
    row.value = Fixed(check_us, check_us < 100 ? 1 : 0) + " us";
    row.baseline = Fixed(bare_us, 0) + " us";
    row.ratio = check_us / bare_us;
    row.target = "<= " + Fixed(kTargetRatio, 2) + "x";
    row.pass = row.ratio <= kTargetRatio && answers_right;
    row.notes.push_back("baseline: list /proc and read every process's exe link; " + std::to_string(listed) +
                        " processes named; " + note);
    if (!answers_right) row.notes.push_back("WRONG ANSWER: the check did not see the companion as it is");
    rows.push_back(row);
  };

  const std::string count = std::to_string(extra_processes);
  measure("companion check per tick, not running, " + count + " extra processes", false, "the check walks them all");
  platform::ChildProcess simulated_companion;
  if (!simulated_companion.Start(bin + "/vostreln3.exe", {}, platform::kNoInputQuiet)) {
    std::fprintf(stderr, "the simulated companion did not start\n");
    return false;
  }
  // Polls every 10 ms, for at most ten seconds, until the check sees the companion.
  const std::int64_t deadline = NowNs() + 10'000'000'000;
  while (!companion.IsRunning()) {
    if (NowNs() > deadline) {
      std::fprintf(stderr, "the simulated companion is not seen running\n");
      return false;
    }
    usleep(10000);
  }
  measure("companion check per tick, running, " + count + " extra processes", true,
          "the check confirms the process it found before");
  return true;
}

}  // namespace vostrel
