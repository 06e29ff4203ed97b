#pragma once

namespace vostrel {
// While a GuardedAllocations object lives, every allocation through operator new ends exactly at an
// inaccessible page, so that a read past its end faults at once, even inside code that no sanitizer
// instruments. Allocations are rounded down to 16-byte alignment, so only sizes that are multiples of 16
// end flush against the page. The test executable that links this replaces the global operator new.

class GuardedAllocations {
 public:
  GuardedAllocations();
  ~GuardedAllocations();
  GuardedAllocations(const GuardedAllocations&) = delete;
  GuardedAllocations& operator=(const GuardedAllocations&) = delete;
};

}  // namespace vostrel
