// Counted from the process's entries in /proc.
#include "tests/support/process_counts.h"

#include <filesystem>
#include <iterator>
#include <system_error>

namespace vostrel {

namespace {

// Counts a folder's entries: -1 when it cannot be opened, 0 when it is empty.
long CountEntries(const char* folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return -1;
  return static_cast<long>(std::distance(entries, std::filesystem::directory_iterator()));
}

}  // namespace

// Each open descriptor appears in /proc/self/fd, and each thread in /proc/self/task.
ProcessCounts CountOwnHandlesAndThreads() {
  return {.handles = CountEntries("/proc/self/fd"), .threads = CountEntries("/proc/self/task")};
}

}  // namespace vostrel
