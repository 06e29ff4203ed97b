/*
 * Rounds a segment's made size up to whole system pages: 5000 bytes on 4096-byte pages give 8192.
 */
#include "tests/support/kept_segment_size.h"

#include <windows.h>

namespace vostrel {

std::uint64_t KeptSegmentSize(std::uint64_t made) {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  const std::uint64_t page = system.dwPageSize;
  return (made + page - 1) / page * page;
}

}  // namespace vostrel
