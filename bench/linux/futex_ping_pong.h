#pragma once
// The baseline: one-way wake-up between two processes through a raw futex word, with nothing around it.

#include <cstdint>
#include <vector>

namespace vostrel {

// One-way times in nanoseconds of `rounds` wakes from this process to a forked child; empty on failure.
std::vector<std::int64_t> MeasureFutexWakes(int rounds);

}  // namespace vostrel
