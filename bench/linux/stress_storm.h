#pragma once
// The signal storm: the driver sets "Tapix4GetUserData" many times within about a second, republishing as
// it goes, while the tester's dialog runs. Timer ticks must keep coming, the update commands must merge
// instead of queueing up, memory must stay flat, and the dialog must end up showing the last record.

#include "latency_driver.h"
#include "stress_report.h"

namespace vostrel {

// Needs a QApplication and a started `driver`.
void RunSignalStorm(LatencyDriver& driver, std::uint32_t count, std::uint32_t duration_ms, StressReport& report);

}  // namespace vostrel
