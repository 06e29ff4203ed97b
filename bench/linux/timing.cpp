/*
 * Places a WakeSlot in shared anonymous memory, so a child forked afterwards shares it with its
 * parent.
 */
#include "timing.h"

#include <sys/mman.h>

#include <new>

namespace vostrel {

WakeSlot* MapWakeSlot() {
  void* memory = mmap(nullptr, sizeof(WakeSlot), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : new (memory) WakeSlot{};
}

void UnmapWakeSlot(WakeSlot* slot) { munmap(slot, sizeof(WakeSlot)); }

}  // namespace vostrel
