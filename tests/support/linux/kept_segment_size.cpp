#include "tests/support/kept_segment_size.h"

std::uint64_t KeptSegmentSize(std::uint64_t made) { return made; }
