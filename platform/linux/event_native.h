#pragma once
// The state of an event on Linux, shared by linux/event.cpp and linux/wait.cpp.
//
// One 32-bit futex word holds the state: bit 0 is set while the event is signalled, bits 1 to 31 count the
// Sets that signalled it (wrapping). The count lets a waiter see that a manual-reset event was set while
// it waited even when it has been reset again before the waiter ran; an automatic-reset event is consumed
// by clearing bit 0 with a compare-and-swap, so only one waiter can take each Set.
//
// A named event is a small file (EventBlock) mapped by every holder; an unnamed one is an EventBlock on
// the heap and uses process-private futexes.

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/event.h"
#include "platform/linux/shm_object.h"

namespace vostrel {

namespace platform::linux_backend {

inline constexpr std::uint32_t kEventMagic = 0x56455674;  // "VEVt"
inline constexpr std::uint32_t kEventSignaled = 1;
inline constexpr std::uint32_t kEventSetCount = 2;  // one Set, in the word's count bits

struct EventBlock {
  std::uint32_t magic;
  std::uint32_t manual_reset;
  std::uint32_t word;
  std::uint32_t reserved;
};

inline std::atomic_ref<std::uint32_t> EventWord(EventBlock* block) {
  return std::atomic_ref<std::uint32_t>(block->word);
}

}  // namespace platform::linux_backend

namespace platform {

struct Event::Native {
  Native() = default;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  ~Native() {
    if (mapping != nullptr) munmap(mapping, sizeof(linux_backend::EventBlock));
  }

  linux_backend::EventBlock* block = nullptr;
  bool manual_reset = false;
  // Named: the mapped file and its holder's descriptor.
  bool shared = false;
  void* mapping = nullptr;
  linux_backend::ShmObject object;
  // Unnamed: the block itself.
  std::unique_ptr<linux_backend::EventBlock> local;
};

}  // namespace platform

}  // namespace vostrel
