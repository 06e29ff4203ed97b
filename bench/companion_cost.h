#pragma once
// The companion check of one timer tick (IsProcessRunningInConsoleSession for vostreln3.exe) with many
// extra processes running, against a bare scan of /proc for the executable names of all processes.

#include <vector>

#include "table.h"

// Starts `extra_processes` idle processes, measures, and ends them again. Appends one row. Must run before
// the process starts any thread (it forks).
bool MeasureCompanionCheck(int extra_processes, int rounds, std::vector<ResultRow>& rows);
