#pragma once
// The tester's companion check of one timer tick with many extra processes running, against a bare scan
// of /proc for the executable names of all processes: once while no companion runs (the check walks every
// process), once while the simulated companion from `bin` runs (the check confirms the process it found).

#include <string>
#include <vector>

#include "table.h"

namespace vostrel {

// Starts `extra_processes` idle processes, measures, and ends them again. Appends two rows.
bool MeasureCompanionCheck(const std::string& bin, int extra_processes, int rounds, std::vector<ResultRow>& rows);

}  // namespace vostrel
