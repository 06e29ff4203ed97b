/*
 * A Linux segment keeps exactly the size it was made with.
 */
#include "tests/support/kept_segment_size.h"

namespace vostrel {

std::uint64_t KeptSegmentSize(std::uint64_t made) { return made; }

}  // namespace vostrel
