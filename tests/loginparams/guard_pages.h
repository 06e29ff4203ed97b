#pragma once
// Memory straight from the operating system for the guarded allocations, one backend per system.

#include <cstddef>

namespace vostrel {

std::size_t GuardPageSize();

// Reserves `length` bytes (whole pages) readable and writable except the last page, which faults on any
// access. Null when the system refuses.
void* MapWithGuardPage(std::size_t length);

void UnmapGuarded(void* base, std::size_t length);

}  // namespace vostrel
