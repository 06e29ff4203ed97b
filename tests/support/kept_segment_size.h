#pragma once
// The size the system tells for a segment made with `made` bytes: the same on Linux, rounded up to whole
// pages on Windows, which keeps sections only so.

#include <cstdint>

namespace vostrel {

std::uint64_t KeptSegmentSize(std::uint64_t made);

}  // namespace vostrel
