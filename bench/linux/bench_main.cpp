// Measures, in one run: the wake of the notification thread by a signal from another process against a raw
// futex wake between two processes, and ReadPublishedData of a full record. Prints figure, baseline and
// ratio. Run it from the optimised build: build/release/bin/vostrel-bench [rounds | --smoke]
// Exit status 0 when the wake target is met, 1 when it is missed, 2 when a measurement could not be made.
// --smoke makes the fewest rounds to see that every measurement runs, as the test suite does, and judges no
// target: exit status 0 or 2.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command_line.h"
#include "cpu_placement.h"
#include "futex_ping_pong.h"
#include "notify_wake.h"
#include "platform/object_name.h"
#include "read_published.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr double kTargetRatio = 1.2;
constexpr int kWarmUp = 500;

// Drops the first rounds, while caches and the scheduler settle.
void DropWarmUp(std::vector<std::int64_t>& samples) {
  samples.erase(samples.begin(),
                samples.begin() + std::min<std::ptrdiff_t>(kWarmUp, static_cast<std::ptrdiff_t>(samples.size())));
}

struct WakeFigures {
  std::vector<std::int64_t> notify;
  std::vector<std::int64_t> futex;
};

// Alternates the two wake measurements in blocks, so that a change in the machine's load hits both.
bool MeasureWakes(int rounds, WakeFigures& figures) {
  constexpr int kBlocks = 10;
  for (int block = 0; block < kBlocks; ++block) {
    std::vector<std::int64_t> f = MeasureFutexWakes(rounds / kBlocks + kWarmUp);
    std::vector<std::int64_t> n = MeasureNotifyWakes(rounds / kBlocks + kWarmUp);
    if (f.empty() || n.empty()) return false;
    DropWarmUp(f);
    DropWarmUp(n);
    figures.futex.insert(figures.futex.end(), f.begin(), f.end());
    figures.notify.insert(figures.notify.end(), n.begin(), n.end());
  }
  return true;
}

void PrintWakes(const char* placement, WakeFigures& figures) {
  std::printf(" %s:\n", placement);
  std::printf("  signal -> notification thread post               %7.2f %7.2f %7.2f\n", QuantileUs(figures.notify, 0.5),
              QuantileUs(figures.notify, 0.1), QuantileUs(figures.notify, 0.9));
  std::printf("  baseline: raw futex wake                         %7.2f %7.2f %7.2f\n", QuantileUs(figures.futex, 0.5),
              QuantileUs(figures.futex, 0.1), QuantileUs(figures.futex, 0.9));
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  static constexpr vostrel::cmdline::Option kOptions[] = {
      {"--smoke", 0, "", "the fewest rounds, to see that every measurement runs; no target judged"},
  };
  static constexpr vostrel::cmdline::Syntax kSyntax{
      .program = "vostrel-bench",
      .usage =
          "usage: vostrel-bench [ROUNDS | --smoke]\nThe notification thread's wake against a raw futex wake "
          "(ROUNDS, default 20000), and ReadPublishedData of a full record.\n",
      .options = kOptions,
      .max_words = 1};
  vostrel::cmdline::Parsed parsed;
  if (const auto status = vostrel::cmdline::ParseCommandLine(argc, argv, kSyntax, parsed)) return *status;
  const bool smoke = parsed.Has("--smoke");
  unsigned long long count = smoke ? 10 : 20000;
  if (smoke && !parsed.words.empty()) {
    return vostrel::cmdline::UsageError(kSyntax.program, "unexpected argument '" + parsed.words[0] + "'");
  }
  if (!parsed.words.empty() && (!vostrel::cmdline::ParseCount(parsed.words[0], count) || count > 100000000)) {
    return vostrel::cmdline::UsageError(kSyntax.program, vostrel::cmdline::CountError("ROUNDS", parsed.words[0]));
  }
  const int rounds = static_cast<int>(count);
  // Objects of our own, apart from a driver that may be running.
  const std::string prefix = "bench" + std::to_string(getpid());
  setenv(platform::kObjectPrefixVariable, prefix.c_str(), 1);

  const CpuPlacement cpus = CurrentCpus();
  const cpu_set_t& all_cpus = cpus.all;
  const cpu_set_t& one_cpu = cpus.first;

  // Both ends on one CPU: the figure is the software path (the wake, the switch, our code). With free
  // placement an idle virtual CPU's own wake-up, tens of microseconds on a virtual machine, comes and goes
  // with the scheduler's choices and swamps it; those figures follow for information.
  WakeFigures pinned;
  if (sched_setaffinity(0, sizeof one_cpu, &one_cpu) != 0 || !MeasureWakes(rounds, pinned)) {
    std::fprintf(stderr, "wake measurement failed\n");
    return 2;
  }
  WakeFigures free_placement;
  sched_setaffinity(0, sizeof all_cpus, &all_cpus);
  if (!MeasureWakes(rounds, free_placement)) {
    std::fprintf(stderr, "wake measurement failed\n");
    return 2;
  }
  std::printf("one-way wake across processes, %d wakes each (us)    median     p10     p90\n", rounds);
  PrintWakes("both on one CPU", pinned);
  const double ratio = QuantileUs(pinned.notify, 0.5) / QuantileUs(pinned.futex, 0.5);
  std::printf("ratio of medians on one CPU: %.3f (target <= %.1f: %s)\n", ratio, kTargetRatio,
              ratio <= kTargetRatio ? "met" : "missed");
  PrintWakes("free placement, for information", free_placement);
  std::printf("ratio of medians with free placement: %.3f\n",
              QuantileUs(free_placement.notify, 0.5) / QuantileUs(free_placement.futex, 0.5));

  std::size_t record_size = 0;
  const int read_rounds = std::max(rounds / 4, 100);
  std::vector<std::int64_t> reads = MeasureReads(read_rounds, record_size);
  if (reads.empty()) {
    std::fprintf(stderr, "read measurement failed\n");
    return 2;
  }
  std::int64_t total = 0;
  for (const std::int64_t sample : reads) total += sample;
  const double mean_us = static_cast<double>(total) / static_cast<double>(reads.size()) / 1000.0;
  std::printf("ReadPublishedData of a full record (%zu bytes), %zu reads: median %.2f us, mean %.2f us\n", record_size,
              reads.size(), QuantileUs(reads, 0.5), mean_us);
  return ratio <= kTargetRatio || smoke ? 0 : 1;
}
