/*
 * Checks that starting and stopping the notification thread many times leaks nothing and stops
 * promptly while another process keeps setting its update event. A forked child sets the named
 * event in a tight loop, and a CountingPoster counts the thread's posts so each cycle can tell
 * whether its thread heard a signal. After one warm-up cycle, open descriptors, threads, resident
 * memory and live /dev/shm objects are counted before and after all cycles. Each stop is timed
 * against a millisecond limit, and every finding goes to the StressReport.
 */
#include "stress_cycles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exchange/command_poster.h"
#include "exchange/named_event.h"
#include "exchange/notify_thread.h"
#include "exchange/object_names.h"
#include "platform/object_name.h"
#include "process_figures.h"
#include "table.h"
#include "timing.h"

namespace vostrel {

namespace {

// A StopAndDelete taking this many milliseconds or more counts as over the limit; the report
// expects none.
constexpr double kStopLimitMs = 10;

// Stands in for the dialog. The count is atomic because the notification thread increments it
// while the main thread reads it.
class CountingPoster final : public CommandPoster {
 public:
  bool PostCommand(int) override {
    posts.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  std::atomic<long> posts{0};
};

// A driver that does nothing but set the update event, as fast as it can, until it is killed.
pid_t StartSignaller() {
  // Taken before the fork so the child can tell whether its parent died before PR_SET_PDEATHSIG
  // took effect: getppid then differs, and the child leaves instead of signalling forever.
  const pid_t parent = getpid();
  const pid_t child = fork();
  // The parent gets the child's pid, or -1 when fork failed; only the child goes on.
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  platform::Event update = CreateNamedEvent(kGetUserDataEventName, true, false);
  // Never returns: the parent ends it with SIGKILL, or the death signal does when the parent
  // exits.
  for (;;) update.Set();
}

// The objects of this run that some process holds: the platform keeps them as files in /dev/shm, each
// under a shared lock of every holder, with the run's prefix in the name.
int LiveObjectCount() {
  const char* prefix = std::getenv(platform::kObjectPrefixVariable);
  // Gives -1 when no run prefix is set, so the before and after figures then compare equal.
  if (prefix == nullptr) return -1;
  const std::string marker = std::string(".") + prefix + ".";
  int count = 0;
  if (DIR* dir = opendir("/dev/shm")) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.find(marker) == std::string::npos) continue;
      const int fd = open(("/dev/shm/" + name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) continue;
      // An exclusive non-blocking lock fails exactly when some holder's shared lock is on the
      // file, so failure means live; a lock that succeeds is dropped again by close.
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) ++count;
      close(fd);
    }
    closedir(dir);
  }
  return count;
}

}  // namespace

void RunThreadCycles(int cycles, StressReport& report) {
  report.Heading(std::to_string(cycles) + " start/stop cycles of the notification thread with signals arriving");
  const pid_t signaller = StartSignaller();
  if (signaller < 0) {
    report.Line("signaller", "could not be started", "a signaller", false);
    return;
  }
  CountingPoster poster;
  const auto stop_signaller = [signaller] {
    kill(signaller, SIGKILL);
    waitpid(signaller, nullptr, 0);
  };
  // One cycle first: allocations that happen once (the arena of the thread, the event's name) are not leaks.
  {
    auto thread = std::make_unique<VostrelN3NotiyThread>(&poster);
    const bool started = thread->Start();
    while (started && poster.posts.load() == 0) usleep(100);
    VostrelN3NotiyThread::StopAndDelete(thread);
    if (!started) {
      stop_signaller();
      report.Line("notification thread", "could not be started", "a running thread", false);
      return;
    }
  }
  const int fds_before = OwnOpenFdCount();
  const int threads_before = OwnThreadCount();
  const long rss_before = ResidentKib();
  const int objects_before = LiveObjectCount();

  std::vector<std::int64_t> stops;
  long woken_cycles = 0;
  const std::int64_t start = NowNs();
  for (int i = 0; i < cycles; ++i) {
    auto thread = std::make_unique<VostrelN3NotiyThread>(&poster);
    // Taken before Start, so any increase below is a post made by this cycle's thread.
    const long posts = poster.posts.load();
    if (!thread->Start()) {
      VostrelN3NotiyThread::StopAndDelete(thread);
      stop_signaller();
      report.Line("notification thread",
                  "could not be started in cycle " + std::to_string(i + 1) + " of " + std::to_string(cycles),
                  "a running thread in every cycle", false);
      return;
    }
    // Let it take at least one signal (bounded: a thread that hears nothing is stopped all the same).
    const std::int64_t give_up = NowNs() + 100000000;
    while (poster.posts.load() == posts && NowNs() < give_up) sched_yield();
    if (poster.posts.load() != posts) ++woken_cycles;
    const std::int64_t stop_start = NowNs();
    VostrelN3NotiyThread::StopAndDelete(thread);
    stops.push_back(NowNs() - stop_start);
  }
  const double total_s = static_cast<double>(NowNs() - start) / 1e9;
  const int fds_after = OwnOpenFdCount();
  const int threads_after = OwnThreadCount();
  const long rss_after = ResidentKib();
  const int objects_after = LiveObjectCount();
  stop_signaller();
  // QuantileUs reorders its argument, so it works on a copy.
  std::vector<std::int64_t> sorted = stops;
  // Quantiles come back in microseconds, and dividing by 1000 gives ms; with 1000 cycles, p99 is
  // sorted index 989 (0.99 × 999 = 989.01, truncated).
  const double median_ms = QuantileUs(sorted, 0.5) / 1000;
  const double p99_ms = QuantileUs(sorted, 0.99) / 1000;
  const double max_ms = QuantileUs(sorted, 1.0) / 1000;
  const long over = std::count_if(stops.begin(), stops.end(),
                                  [](std::int64_t ns) { return static_cast<double>(ns) / 1e6 >= kStopLimitMs; });

  report.Line("cycles", std::to_string(cycles) + " in " + Fixed(total_s, 2) + " s; " + std::to_string(woken_cycles) +
                            " of them woke for a signal before the stop");
  report.Line("stop time median / p99 / max",
              Fixed(median_ms, 3) + " / " + Fixed(p99_ms, 3) + " / " + Fixed(max_ms, 3) + " ms");
  report.Line("stops of " + Fixed(kStopLimitMs, 0) + " ms or more", std::to_string(over), "0", over == 0);
  report.Line("open descriptors before / after", std::to_string(fds_before) + " / " + std::to_string(fds_after),
              "equal", fds_before == fds_after);
  report.Line("threads before / after", std::to_string(threads_before) + " / " + std::to_string(threads_after), "equal",
              threads_before == threads_after);
  report.Line("objects in /dev/shm before / after",
              std::to_string(objects_before) + " / " + std::to_string(objects_after), "equal",
              objects_before == objects_after);
  // Memory may grow by less than 256 KiB across all cycles before it counts as a leak.
  report.Line("resident memory before / after", std::to_string(rss_before) + " / " + std::to_string(rss_after) + " KiB",
              "growth under 256 KiB", rss_after - rss_before < 256);
}

}  // namespace vostrel
