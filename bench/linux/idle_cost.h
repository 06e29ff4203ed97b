#pragma once
// The idle tester's CPU time over a window, with a published record, a running companion and
// `extra_processes` idle processes besides the machine's own, next to an empty Qt dialog of the same size
// (`width` x `height`, as the start-up measurement found it). `bin` is the folder of the programs.

#include <string>
#include <vector>

#include "table.h"

namespace vostrel {

bool MeasureIdle(const std::string& bin, int seconds, int runs, int extra_processes, int width, int height,
                 std::vector<ResultRow>& rows);

}  // namespace vostrel
