/*
 * Allocates read-write memory whose last page is made inaccessible, so any access running past the
 * usable bytes faults at once; release it with UnmapGuarded.
 */
#include "tests/loginparams/guard_pages.h"

#include <windows.h>

namespace vostrel {

std::size_t GuardPageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

void* MapWithGuardPage(std::size_t length) {
  void* base = VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (base == nullptr) return nullptr;
  const std::size_t page = GuardPageSize();
  DWORD previous = 0;
  // The guard page is taken from the end of the requested length, so only length minus one page
  // stays usable.
  if (!VirtualProtect(static_cast<unsigned char*>(base) + length - page, page, PAGE_NOACCESS, &previous)) {
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  return base;
}

void UnmapGuarded(void* base, std::size_t) { VirtualFree(base, 0, MEM_RELEASE); }

}  // namespace vostrel
