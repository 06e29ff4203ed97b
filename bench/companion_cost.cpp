/*
 * Times the companion check of one timer tick with a given number of idle extra processes running,
 * against the least scan of /proc that names every process. Children are forked first, then both
 * timings are taken in each round, then the children are killed and reaped. The two medians are
 * compared, and the result is appended as one row that passes when the ratio stays within the
 * target.
 */
#include "companion_cost.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/companion_control.h"
#include "timing.h"

namespace {

// The check passes when its median takes at most 1.3 times the bare scan's median.
constexpr double kTargetRatio = 1.3;

// The least work that finds every process's executable name: list /proc, read each exe link.
std::size_t BareProcScan(std::vector<std::string>& names) {
  names.clear();
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return 0;
  char path[300];
  char target[4096];
  while (const dirent* entry = readdir(dir)) {
    // Only entries whose names begin with a digit are process directories; entries such as "self"
    // are skipped.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::snprintf(path, sizeof path, "/proc/%s/exe", entry->d_name);
    // readlink writes no terminating null, so the returned length bounds the view; links that
    // cannot be read give n <= 0 and are skipped.
    const ssize_t n = readlink(path, target, sizeof target);
    if (n <= 0) continue;
    const std::string_view exe(target, static_cast<std::size_t>(n));
    // When the target has no slash, rfind gives npos and npos + 1 wraps to 0, so the whole target
    // is kept.
    names.emplace_back(exe.substr(exe.rfind('/') + 1));
  }
  closedir(dir);
  return names.size();
}

// Idle children that end with us, whatever happens to us.
std::vector<pid_t> StartIdleProcesses(int count) {
  std::vector<pid_t> children;
  const pid_t parent = getpid();
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    // A failed fork ends the loop early; the caller sees the shortfall in the returned count.
    if (child < 0) break;
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // If the parent died before prctl ran, no death signal will come and the parent id has
      // changed, so the child leaves at once.
      if (getppid() != parent) _exit(0);
      for (;;) pause();
    }
    children.push_back(child);
  }
  return children;
}

void EndProcesses(const std::vector<pid_t>& children) {
  for (pid_t child : children) kill(child, SIGKILL);
  // Every child is killed before any is waited on, and each is then reaped so no zombie is left.
  for (pid_t child : children) waitpid(child, nullptr, 0);
}

}  // namespace

bool MeasureCompanionCheck(int extra_processes, int rounds, std::vector<ResultRow>& rows) {
  const std::vector<pid_t> children = StartIdleProcesses(extra_processes);
  if (static_cast<int>(children.size()) != extra_processes) {
    std::fprintf(stderr, "could only start %zu of %d extra processes\n", children.size(), extra_processes);
    EndProcesses(children);
    return false;
  }
  std::vector<std::string> names;
  std::vector<std::int64_t> check_ns, bare_ns;
  std::size_t listed = 0;
  bool companion_seen = false;
  // The first three rounds are timed but dropped, so the medians come only from the later rounds.
  for (int i = 0; i < rounds + 3; ++i) {
    std::int64_t start = NowNs();
    companion_seen = IsProcessRunningInConsoleSession(kCompanionExeName);
    const std::int64_t check_time = NowNs() - start;
    start = NowNs();
    listed = BareProcScan(names);
    const std::int64_t bare_time = NowNs() - start;
    if (i < 3) continue;
    check_ns.push_back(check_time);
    bare_ns.push_back(bare_time);
  }
  EndProcesses(children);

  ResultRow row;
  row.figure = "companion check per tick, " + std::to_string(extra_processes) + " extra processes";
  const double check_us = QuantileUs(check_ns, 0.5);
  const double bare_us = QuantileUs(bare_ns, 0.5);
  row.value = Fixed(check_us, 0) + " us";
  row.baseline = Fixed(bare_us, 0) + " us";
  row.ratio = check_us / bare_us;
  row.target = "<= " + Fixed(kTargetRatio, 2) + "x";
  row.pass = row.ratio <= kTargetRatio;
  row.notes.push_back("baseline: list /proc and read every process's exe link; " + std::to_string(listed) +
                      " processes named; companion " + (companion_seen ? "running" : "not running") +
                      " (the check walks them all)");
  rows.push_back(row);
  return true;
}
