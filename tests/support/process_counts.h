#pragma once

namespace vostrel {
// What this process holds of the system, for tests that a component started and stopped many times leaves
// nothing behind.

struct ProcessCounts {
  // Open descriptors (Linux) or handles (Windows) of this process.
  long handles = -1;
  // Threads of this process.
  long threads = -1;

  bool operator==(const ProcessCounts&) const = default;
};

ProcessCounts CountOwnHandlesAndThreads();

}  // namespace vostrel
