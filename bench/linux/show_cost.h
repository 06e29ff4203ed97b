#pragma once
// `vostrelctl show` as a script runs it, one process per record read, against the floor of such a tool:
// vostrel-copy-segment, a C++ program built like ours that copies the segment's file out and writes it
// (and, for information, `cat` of that file). The whole process, from its start until it has been reaped,
// in wall time and in CPU time (user and system). All read the record that the simulated driver from `bin`
// publishes, in alternating turns.

#include <string>
#include <vector>

#include "table.h"

namespace vostrel {

// Appends two rows (wall and CPU time), each the median of `rounds` runs of each program.
bool MeasureShowCost(const std::string& bin, int rounds, std::vector<ResultRow>& rows);

}  // namespace vostrel
