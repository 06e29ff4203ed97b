#include "helper_process.h"

#include <windows.h>

#include <cstdint>

namespace vostrel {

namespace {

std::chrono::microseconds Microseconds(const FILETIME& time) {
  const auto ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return std::chrono::microseconds(static_cast<std::int64_t>(ticks / 10));
}

}  // namespace

// The same figures that the parent reads for the child's usage.
std::chrono::microseconds OwnProcessorTime() {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return {};
  return Microseconds(kernel) + Microseconds(user);
}

}  // namespace vostrel
