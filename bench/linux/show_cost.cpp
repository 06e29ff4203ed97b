#include "show_cost.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/object_name.h"
#include "timing.h"

extern char** environ;

namespace vostrel {

namespace {

constexpr double kTargetRatio = 1.2;

struct ProcessCost {
  std::int64_t wall_ns = 0;
  std::int64_t cpu_ns = 0;
  int status = -1;  // exit status; -1 when it could not start or did not exit
};

std::int64_t Ns(const timeval& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + static_cast<std::int64_t>(time.tv_usec) * 1000;
}

// Runs `argv` with standard output on the null device and waits for it: its wall time from before the
// spawn until it has been reaped, and the CPU time that the kernel counted for it.
ProcessCost Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ProcessCost cost;
  const std::int64_t start = NowNs();
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return cost;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return cost;
  cost.wall_ns = NowNs() - start;
  cost.cpu_ns = Ns(usage.ru_utime) + Ns(usage.ru_stime);
  cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return cost;
}

// The file of the segment under this run's object prefix, found in /dev/shm by its name's ending (its
// scope part depends on the login session); empty when there is none.
std::string SegmentFile(const std::string& prefix) {
  const std::string ending = "." + prefix + ".Tapix4UserDataSharedMemory";
  DIR* dir = opendir("/dev/shm");
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.starts_with("vostrel.seg.") && name.ends_with(ending)) found = "/dev/shm/" + name;
  }
  closedir(dir);
  return found;
}

std::string Ms(double ns) { return Fixed(ns / 1e6, 2) + " ms"; }

}  // namespace

bool MeasureShowCost(const std::string& bin, int rounds, std::vector<ResultRow>& rows) {
  const char* prefix = std::getenv(platform::kObjectPrefixVariable);
  const std::string driver_path = bin + "/vostrel-driver-sim";
  pid_t driver = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* driver_argv[] = {const_cast<char*>(driver_path.c_str()), nullptr};
  const int failed = posix_spawn(&driver, driver_path.c_str(), &actions, nullptr, driver_argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    std::fprintf(stderr, "%s did not start\n", driver_path.c_str());
    return false;
  }
  const std::vector<std::string> show = {bin + "/vostrelctl", "show"};
  // Until the driver has published: at most about 10 s.
  std::string file;
  for (int i = 0; i < 200 && (file.empty() || Run(show).status != 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    file = SegmentFile(prefix != nullptr ? prefix : "");
  }
  const std::vector<std::string> floor = {bin + "/vostrel-copy-segment", file};
  const std::vector<std::string> cat = {"cat", file};
  bool measured = !file.empty();
  std::vector<double> show_wall, show_cpu, floor_wall, floor_cpu, cat_wall, cat_cpu;
  // Two runs of each first, while the page cache and the loader settle; then alternating turns, so that a
  // change in the machine's load hits all three.
  for (int i = 0; measured && i < rounds + 2; ++i) {
    const ProcessCost s = Run(show);
    const ProcessCost f = Run(floor);
    const ProcessCost c = Run(cat);
    if (s.status != 0 || f.status != 0 || c.status != 0) {
      std::fprintf(stderr, "vostrelctl show exited with %d, vostrel-copy-segment with %d, cat of %s with %d\n",
                   s.status, f.status, file.c_str(), c.status);
      measured = false;
      break;
    }
    if (i < 2) continue;
    show_wall.push_back(static_cast<double>(s.wall_ns));
    show_cpu.push_back(static_cast<double>(s.cpu_ns));
    floor_wall.push_back(static_cast<double>(f.wall_ns));
    floor_cpu.push_back(static_cast<double>(f.cpu_ns));
    cat_wall.push_back(static_cast<double>(c.wall_ns));
    cat_cpu.push_back(static_cast<double>(c.cpu_ns));
  }
  kill(driver, SIGTERM);
  waitpid(driver, nullptr, 0);
  if (!measured) {
    if (file.empty()) std::fprintf(stderr, "the simulated driver published no segment\n");
    return false;
  }
  const auto row = [&](const std::string& figure, const std::vector<double>& value, const std::vector<double>& base,
                       const std::vector<double>& cat_figure) {
    ResultRow r;
    r.figure = figure;
    const double v = Median(value), b = Median(base), c = Median(cat_figure);
    r.value = Ms(v);
    r.baseline = Ms(b) + " (a C++ program that copies the segment out)";
    r.ratio = b > 0 ? v / b : 0;
    r.target = "<= " + Fixed(kTargetRatio, 2) + "x";
    r.pass = b > 0 && r.ratio <= kTargetRatio;
    r.notes.push_back("whole process, spawn until reaped, median of " + std::to_string(value.size()) +
                      " runs each, alternating");
    r.notes.push_back("for information: cat of the segment's file " + Ms(c) +
                      (c > 0 ? " (" + Fixed(v / c, 2) + "x)" : std::string()));
    rows.push_back(std::move(r));
  };
  row("vostrelctl show, wall time", show_wall, floor_wall, cat_wall);
  row("vostrelctl show, CPU time", show_cpu, floor_cpu, cat_cpu);
  return true;
}

}  // namespace vostrel
