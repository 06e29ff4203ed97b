#pragma once
// ReadPublishedData of a full record: every field filled, as the driver publishes it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vostrel {

// Times in nanoseconds of `rounds` reads; `record_size` receives the size of the published document.
// Empty on failure.
std::vector<std::int64_t> MeasureReads(int rounds, std::size_t& record_size);

}  // namespace vostrel
