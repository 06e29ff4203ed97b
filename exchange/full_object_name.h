#pragma once
// The full kernel object names built from the base names that callers pass.

#include <string>
#include <string_view>

namespace vostrel {

// "Global\" and the base name: the name of every event.
std::u16string GlobalObjectName(std::u16string_view base);

// "Global\" and the base name when `global`, otherwise the base name alone: the name of a segment.
std::u16string SegmentObjectName(std::u16string_view base, bool global);

}  // namespace vostrel
