#pragma once
// From the driver's signal of "Tapix4GetUserData" in another process until the tester's dialog shows the
// new report (the text is set in its report field), with a breakdown of the dialog's work, against the bare
// path: a raw futex wake from the other process whose thread posts an event that an empty handler takes.

#include <vector>

#include "linux/latency_driver.h"
#include "table.h"

namespace vostrel {

// Needs a QApplication and a started `driver`. Appends one row.
bool MeasureUpdateLatency(LatencyDriver& driver, int rounds, std::vector<ResultRow>& rows);

}  // namespace vostrel
