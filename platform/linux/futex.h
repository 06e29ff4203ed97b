#pragma once
// The two futex calls the events need: wake, and sleep until any one of several words changes.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdint>

namespace vostrel {

namespace platform::linux_backend {

// Wakes up to `count` threads sleeping on `word`. `shared` for a word in memory that other processes map.
inline void FutexWake(std::uint32_t* word, int count, bool shared) {
  syscall(SYS_futex, word, shared ? FUTEX_WAKE : (FUTEX_WAKE | FUTEX_PRIVATE_FLAG), count, nullptr, nullptr, 0);
}

// Fills one entry of a futex_waitv array: sleep while `*word` holds `expected`.
inline void SetWaiter(futex_waitv& waiter, std::uint32_t* word, std::uint32_t expected, bool shared) {
  waiter = {};
  waiter.val = expected;
  waiter.uaddr = reinterpret_cast<std::uintptr_t>(word);
  waiter.flags = FUTEX_32 | (shared ? 0u : static_cast<std::uint32_t>(FUTEX_PRIVATE_FLAG));
}

// Sleeps until one of the words is woken, one no longer holds its expected value (at once, EAGAIN), the
// monotonic clock reaches `deadline` (ETIMEDOUT; null: no deadline) or a signal arrives (EINTR). Returns
// 0 or more on a wake, otherwise -1 with errno set.
inline long FutexWaitAny(futex_waitv* waiters, unsigned count, const timespec* deadline) {
  return syscall(SYS_futex_waitv, waiters, count, 0, deadline, CLOCK_MONOTONIC);
}

}  // namespace platform::linux_backend

}  // namespace vostrel
