// Measures, in one run: the wake of the notification thread by a signal from another process against a raw
// futex wake between two processes, and ReadPublishedData of a full record. Prints figure, baseline and
// ratio. Run it from the optimised build: build/release/bin/vostrel-bench [rounds]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "futex_ping_pong.h"
#include "notify_wake.h"
#include "platform/object_name.h"
#include "read_published.h"
#include "timing.h"

namespace {

constexpr double kTargetRatio = 1.2;
constexpr int kWarmUp = 500;

// Drops the first rounds, while caches and the scheduler settle.
void DropWarmUp(std::vector<std::int64_t>& samples) {
  samples.erase(samples.begin(), samples.begin() + std::min<std::ptrdiff_t>(kWarmUp, static_cast<std::ptrdiff_t>(samples.size())));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (rounds <= 0) {
    std::fprintf(stderr, "usage: %s [rounds]\n", argv[0]);
    return 64;
  }
  // Objects of our own, apart from a driver that may be running.
  const std::string prefix = "bench" + std::to_string(getpid());
  setenv(platform::kObjectPrefixVariable, prefix.c_str(), 1);

  // Alternate the two wake measurements in blocks, so that a change in the machine's load hits both.
  constexpr int kBlocks = 10;
  std::vector<std::int64_t> futex;
  std::vector<std::int64_t> notify;
  for (int block = 0; block < kBlocks; ++block) {
    std::vector<std::int64_t> f = MeasureFutexWakes(rounds / kBlocks + kWarmUp);
    std::vector<std::int64_t> n = MeasureNotifyWakes(rounds / kBlocks + kWarmUp);
    if (f.empty() || n.empty()) {
      std::fprintf(stderr, "wake measurement failed\n");
      return 1;
    }
    DropWarmUp(f);
    DropWarmUp(n);
    futex.insert(futex.end(), f.begin(), f.end());
    notify.insert(notify.end(), n.begin(), n.end());
  }
  std::printf("one-way wake across processes, %zu wakes each (us)   median     p10     p90\n", notify.size());
  std::printf("  signal -> notification thread post              %7.2f %7.2f %7.2f\n", QuantileUs(notify, 0.5),
              QuantileUs(notify, 0.1), QuantileUs(notify, 0.9));
  std::printf("  baseline: raw futex wake                        %7.2f %7.2f %7.2f\n", QuantileUs(futex, 0.5),
              QuantileUs(futex, 0.1), QuantileUs(futex, 0.9));
  const double ratio = QuantileUs(notify, 0.5) / QuantileUs(futex, 0.5);
  std::printf("ratio of medians: %.3f (target <= %.1f: %s)\n", ratio, kTargetRatio,
              ratio <= kTargetRatio ? "met" : "missed");

  std::size_t record_size = 0;
  const int read_rounds = std::max(rounds / 4, 100);
  std::vector<std::int64_t> reads = MeasureReads(read_rounds, record_size);
  if (reads.empty()) {
    std::fprintf(stderr, "read measurement failed\n");
    return 1;
  }
  std::int64_t total = 0;
  for (const std::int64_t sample : reads) total += sample;
  const double mean_us = static_cast<double>(total) / static_cast<double>(reads.size()) / 1000.0;
  std::printf("ReadPublishedData of a full record (%zu bytes), %zu reads: median %.2f us, mean %.2f us\n",
              record_size, reads.size(), QuantileUs(reads, 0.5), mean_us);
  return 0;
}
