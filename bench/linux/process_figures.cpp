/*
 * Reads figures about the calling process (pid 0) or another one: CPU time from its CPU-time
 * clock, resident and peak resident memory from its /proc status file, and our own open
 * descriptors and threads by counting /proc entries; -1 means the figure could not be had.
 */
#include "process_figures.h"

#include <dirent.h>
#include <time.h>

#include <fstream>
#include <string>

namespace vostrel {

namespace {

long StatusField(pid_t pid, const std::string& field) {
  std::ifstream status(pid == 0 ? std::string("/proc/self/status") : "/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // std::stol skips the spaces after the colon and stops at the unit, so "VmRSS:   1234 kB"
    // gives 1234.
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

int CountEntries(const char* path) {
  DIR* dir = opendir(path);
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    // Skips "." and "..", which every directory lists.
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

}  // namespace

std::int64_t ProcessCpuNs(pid_t pid) {
  clockid_t clock;
  timespec now{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) return -1;
  // Seconds and nanoseconds folded into one count: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long ResidentKib(pid_t pid) { return StatusField(pid, "VmRSS"); }
long PeakResidentKib(pid_t pid) { return StatusField(pid, "VmHWM"); }

// The directory's own descriptor, open while counting, is not one of ours.
int OwnOpenFdCount() { return CountEntries("/proc/self/fd") - 1; }
int OwnThreadCount() { return CountEntries("/proc/self/task"); }

}  // namespace vostrel
