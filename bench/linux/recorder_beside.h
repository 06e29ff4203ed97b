#pragma once
// A request's round trip with `vostrelctl record` running beside it and without, in alternating blocks:
// recording must cost the exchange nothing measurable.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "table.h"

namespace vostrel {

// One request round trip; false when it failed. Its duration in nanoseconds goes to `ns`.
using TimedRequest = std::function<bool(std::int64_t& ns)>;

// Makes `requests` round trips of each kind through `request`, starting a recorder from `bin` (under the
// run's object prefix, which it inherits) for every other block, and calls `between_blocks` after each
// block (the driver's log is taken there). Appends one row; false when it could not be measured.
bool MeasureBesideRecorder(const std::string& bin, int requests, const TimedRequest& request,
                           const std::function<void()>& between_blocks, std::vector<ResultRow>& rows);

}  // namespace vostrel
