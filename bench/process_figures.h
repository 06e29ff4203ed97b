#pragma once
// What a measurement reads about a running process from the system.

#include <sys/types.h>

#include <cstdint>

namespace vostrel {

// CPU time of every thread of process `pid` so far, in nanoseconds; -1 when it cannot be read.
std::int64_t ProcessCpuNs(pid_t pid);

// Resident memory now and its peak so far in KiB (on Linux VmRSS and VmHWM, on Windows the working set and
// its peak); -1 when it cannot be read. `pid` 0 means this process.
long ResidentKib(pid_t pid = 0);
long PeakResidentKib(pid_t pid = 0);

// Open descriptors (handles on Windows) and threads of this process.
int OwnOpenFdCount();
int OwnThreadCount();

}  // namespace vostrel
