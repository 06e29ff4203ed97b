#pragma once
// Faults while the tester's dialog runs: the driver killed with SIGKILL and started again, and the
// companion killed with SIGKILL. `bin` is the folder of the simulators.

#include <string>

#include "stress_report.h"

namespace vostrel {

// Need a QApplication.
void RunDriverKill(const std::string& bin, StressReport& report);
void RunCompanionKill(const std::string& bin, StressReport& report);

}  // namespace vostrel
