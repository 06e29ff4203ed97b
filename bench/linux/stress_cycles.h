#pragma once
// Start/stop cycles of the notification thread while signals keep arriving from another process: nothing
// may leak, and each stop must return promptly.

#include "stress_report.h"

namespace vostrel {

// Forks; call while the process has no other thread.
void RunThreadCycles(int cycles, StressReport& report);

}  // namespace vostrel
