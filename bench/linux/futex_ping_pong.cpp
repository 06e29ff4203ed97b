/*
 * Measures one-way futex wakes: the parent stamps sent and sets go, the forked child stamps woken
 * and answers on ack, and each round's sample is woken minus sent.
 */
#include "futex_ping_pong.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "timing.h"

namespace vostrel {

namespace {

void Wait(std::uint32_t* word, std::uint32_t value) {
  // Loops because FUTEX_WAIT returns at once when the word already differs, and it may also return
  // without a wake.
  while (std::atomic_ref<std::uint32_t>(*word).load(std::memory_order_acquire) == value) {
    syscall(SYS_futex, word, FUTEX_WAIT, value, nullptr, nullptr, 0);
  }
}

void Wake(std::uint32_t* word, std::uint32_t value) {
  std::atomic_ref<std::uint32_t>(*word).store(value, std::memory_order_release);
  syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

constexpr std::uint32_t kQuit = 2;

}  // namespace

std::vector<std::int64_t> MeasureFutexWakes(int rounds) {
  WakeSlot* slot = MapWakeSlot();
  if (slot == nullptr) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    for (;;) {
      Wait(&slot->go, 0);
      slot->woken = NowNs();
      // Clearing go readies the next round; kQuit ends the child instead of answering.
      const std::uint32_t go = std::atomic_ref<std::uint32_t>(slot->go).exchange(0);
      if (go == kQuit) _exit(0);
      Wake(&slot->ack, 1);
    }
  }
  std::vector<std::int64_t> samples;
  samples.reserve(static_cast<std::size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    slot->sent = NowNs();
    Wake(&slot->go, 1);
    Wait(&slot->ack, 0);
    // Reset before the next round so that the following Wait blocks again.
    std::atomic_ref<std::uint32_t>(slot->ack).store(0);
    samples.push_back(slot->woken - slot->sent);
  }
  Wake(&slot->go, kQuit);
  waitpid(child, nullptr, 0);
  UnmapWakeSlot(slot);
  return samples;
}

}  // namespace vostrel
