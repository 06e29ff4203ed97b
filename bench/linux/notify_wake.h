#pragma once
// The tool's path: the driver sets "Tapix4GetUserData" in one process, and the notification thread of the
// other wakes, resets the event and posts its command.

#include <cstdint>
#include <vector>

namespace vostrel {

// One-way times in nanoseconds from the driver's Set to the command post, `rounds` times; empty on
// failure.
std::vector<std::int64_t> MeasureNotifyWakes(int rounds);

}  // namespace vostrel
