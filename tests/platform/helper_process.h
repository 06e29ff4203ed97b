#pragma once
// What the platform helper needs of its own process beyond the platform layer.

#include <chrono>

namespace vostrel {

// The processor time this process has used so far, user and system.
std::chrono::microseconds OwnProcessorTime();

}  // namespace vostrel
