/*
 * Linux backend: anonymous private mmap mappings whose last page mprotect makes inaccessible.
 */
#include "tests/loginparams/guard_pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace vostrel {

std::size_t GuardPageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

void* MapWithGuardPage(std::size_t length) {
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  const std::size_t page = GuardPageSize();
  // If protecting fails the mapping is released, so no block is handed out without its guard.
  if (mprotect(static_cast<unsigned char*>(base) + length - page, page, PROT_NONE) != 0) {
    munmap(base, length);
    return nullptr;
  }
  return base;
}

void UnmapGuarded(void* base, std::size_t length) { munmap(base, length); }

}  // namespace vostrel
