#pragma once
// vostrelctl request against the simulated driver: RequestFreshData from the signal of "Tapix4SetUserData"
// until the record of the driver's answer is read, against the bare path in the same run: a raw futex
// round trip with another process (two wakes) and one ReadPublishedData of the same full record.

#include <string>
#include <vector>

#include "table.h"

namespace vostrel {

// Starts vostrel-driver-sim from `bin` and forks the baseline's partner: call while the process has no
// other thread. `requests` round trips of each kind. Appends two rows, the second the same request beside a
// recorder; false when either could not be measured.
bool MeasureRequestRoundTrip(const std::string& bin, int requests, std::vector<ResultRow>& rows);

}  // namespace vostrel
