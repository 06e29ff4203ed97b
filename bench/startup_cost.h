#pragma once
// Programs of the tester measured from outside, against an empty Qt dialog of the same size:
// - the start until the first report is shown, and the peak resident memory of that start;
// - the idle tester's CPU time over a window, with a published record, a running companion and
//   `extra_processes` idle processes besides the machine's own.
// The simulated driver and companion run meanwhile; `bin` is the folder of the programs.

#include <string>
#include <vector>

#include "table.h"

bool MeasureStartup(const std::string& bin, int runs, std::vector<ResultRow>& rows, int& width, int& height);
bool MeasureIdle(const std::string& bin, int seconds, int runs, int extra_processes, int width, int height,
                 std::vector<ResultRow>& rows);
