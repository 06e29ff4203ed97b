#pragma once
// Clock and figures shared by the measurements.

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vostrel {

// Monotonic time in nanoseconds; the same clock in every process of the machine.
inline std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The `fraction` quantile of `samples` (reordered), in microseconds: 0.5 for the median.
inline double QuantileUs(std::vector<std::int64_t>& samples, double fraction) {
  if (samples.empty()) return 0;
  const auto at = static_cast<std::ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + at, samples.end());
  return static_cast<double>(samples[static_cast<std::size_t>(at)]) / 1000.0;
}

// Memory shared with a child forked after it is made: where the one-way times travel back.
struct WakeSlot {
  std::uint32_t go;      // futex word of the raw baseline: set by the waker
  std::uint32_t ack;     // futex word of the raw baseline: set by the woken side
  std::int64_t sent;     // the waker's time just before its wake
  std::int64_t woken;    // the woken side's time right after it woke
  std::uint32_t failed;  // set by the woken side when it cannot listen at all
};

// A WakeSlot in an anonymous shared mapping; null on failure.
WakeSlot* MapWakeSlot();
void UnmapWakeSlot(WakeSlot* slot);

}  // namespace vostrel
