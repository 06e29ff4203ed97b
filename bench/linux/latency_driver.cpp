/*
 * Runs the measurement driver in a forked child that owns the segment and the update event,
 * steered through futex words in an anonymous shared mapping made before the fork. The parent
 * stores a command and wakes the child; the child takes the command with exchange, acts on it, and
 * leaves its results in the same mapping: the signal time, the variant and the storm figures.
 * Start waits for ready before returning, and Stop sends kQuit, reaps the child and then releases
 * any BareWait.
 */
#include "latency_driver.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <string>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/publish_document.h"
#include "exchange/shared_memory.h"
#include "sample_record.h"
#include "timing.h"

namespace vostrel {

struct LatencyDriver::Shared {
  std::uint32_t command;  // futex word: what the driver is to do next (0: nothing yet)
  std::uint32_t ready;    // futex word: set by the driver once its objects exist
  std::uint32_t bare;     // futex word of the baseline: set by the driver, taken by BareWait
  // Set by Stop so that BareWait returns false from then on.
  std::uint32_t stopping;
  std::int64_t sent;
  std::uint64_t variant;
  // The storm's parameters and result.
  std::uint32_t storm_signals;
  std::uint32_t storm_duration_ms;
  std::uint32_t storm_republish_every;
  std::uint32_t storm_done;
  std::uint64_t storm_sent;
  std::int64_t storm_elapsed;
};

namespace {

constexpr std::uint32_t kPublish = 1;
constexpr std::uint32_t kBare = 2;
constexpr std::uint32_t kQuit = 3;
constexpr std::uint32_t kStorm = 4;

std::atomic_ref<std::uint32_t> Word(std::uint32_t& word) { return std::atomic_ref<std::uint32_t>(word); }

void FutexWait(std::uint32_t* word, std::uint32_t value) {
  syscall(SYS_futex, word, FUTEX_WAIT, value, nullptr, nullptr, 0);
}
void FutexWake(std::uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0); }

}  // namespace

LatencyDriver::~LatencyDriver() {
  Stop();
  if (shared_ != nullptr) munmap(shared_, sizeof(Shared));
}

bool LatencyDriver::Start() {
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  shared_ = new (memory) Shared{};
  const pid_t parent = getpid();
  child_ = fork();
  if (child_ < 0) return false;
  if (child_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    ESharedMemory segment;
    platform::Event update = CreateNamedEvent(kGetUserDataEventName, true, false);
    if (!segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true) || !update.IsValid()) _exit(1);
    PublishDocument(segment, SampleRecordDocument(0));
    Word(shared_->ready).store(1);
    FutexWake(&shared_->ready);
    for (;;) {
      // The exchange takes the command and clears the word in one step, and FUTEX_WAIT returns at
      // once if a command arrived in between, so none is slept through. A command stored before
      // the child has taken the previous one replaces it.
      std::uint32_t command;
      while ((command = Word(shared_->command).exchange(0)) == 0) FutexWait(&shared_->command, 0);
      if (command == kQuit) _exit(0);
      if (command == kPublish) {
        const std::uint64_t variant = shared_->variant + 1;
        PublishDocument(segment, SampleRecordDocument(variant));
        shared_->variant = variant;
        shared_->sent = NowNs();
        update.Set();
      } else if (command == kStorm) {
        const std::uint32_t total = shared_->storm_signals;
        const std::int64_t start = NowNs();
        // The pace between signals: 100 signals over 50 ms gives 50,000,000 / 100 = 500,000 ns.
        // Storm turns a zero count into 1, so the division is defined.
        const std::int64_t spacing = static_cast<std::int64_t>(shared_->storm_duration_ms) * 1000000 / total;
        for (std::uint32_t i = 0; i < total; ++i) {
          // Republishes on every republish_every-th signal and always before the last one, so the
          // final signal announces a new record.
          if (i % shared_->storm_republish_every == 0 || i + 1 == total) {
            const std::uint64_t variant = shared_->variant + 1;
            PublishDocument(segment, SampleRecordDocument(variant));
            shared_->variant = variant;
          }
          // Keep to the pace: no faster than the spacing, catching up at once when behind.
          while (NowNs() < start + spacing * i) {
          }
          shared_->sent = NowNs();
          update.Set();
        }
        shared_->storm_sent = total;
        shared_->storm_elapsed = NowNs() - start;
        // Stored last, so that StormDone reads the figures only once they are written.
        Word(shared_->storm_done).store(1);
      } else if (command == kBare) {
        shared_->sent = NowNs();
        Word(shared_->bare).store(1);
        FutexWake(&shared_->bare);
      }
    }
  }
  // After each wake-up, checks without blocking whether the child has already exited; that counts
  // as failure.
  while (Word(shared_->ready).load() == 0) {
    FutexWait(&shared_->ready, 0);
    int status;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      child_ = -1;
      return false;
    }
  }
  return true;
}

void LatencyDriver::Command(std::uint32_t command) {
  Word(shared_->command).store(command);
  FutexWake(&shared_->command);
}

void LatencyDriver::PublishAndSignal() { Command(kPublish); }
void LatencyDriver::WakeBare() { Command(kBare); }
std::int64_t LatencyDriver::SentNs() const { return shared_->sent; }
std::uint64_t LatencyDriver::LastVariant() const { return shared_->variant; }

void LatencyDriver::Storm(std::uint32_t count, std::uint32_t duration_ms, std::uint32_t republish_every) {
  // A zero count and a zero interval both become 1, which keeps the child's division and modulo
  // defined.
  shared_->storm_signals = count == 0 ? 1 : count;
  shared_->storm_duration_ms = duration_ms;
  shared_->storm_republish_every = republish_every == 0 ? 1 : republish_every;
  Word(shared_->storm_done).store(0);
  Command(kStorm);
}

bool LatencyDriver::StormDone(std::uint64_t& signals_sent, std::int64_t& elapsed_ns,
                              std::int64_t& last_signal_ns) const {
  if (Word(shared_->storm_done).load() == 0) return false;
  signals_sent = shared_->storm_sent;
  elapsed_ns = shared_->storm_elapsed;
  last_signal_ns = shared_->sent;
  return true;
}

bool LatencyDriver::BareWait() {
  for (;;) {
    if (Word(shared_->stopping).load() != 0) return false;
    // Taking the word with exchange consumes one wake; FUTEX_WAIT with 0 returns at once when a
    // wake came after the exchange.
    if (Word(shared_->bare).exchange(0) != 0) return true;
    FutexWait(&shared_->bare, 0);
  }
}

void LatencyDriver::Stop() {
  if (shared_ == nullptr) return;
  // child_ is reset to -1, so a second Stop, such as the one from the destructor, sends no second
  // kQuit.
  if (child_ > 0) {
    Command(kQuit);
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  Word(shared_->stopping).store(1);
  Word(shared_->bare).store(1);
  FutexWake(&shared_->bare);
}

}  // namespace vostrel
