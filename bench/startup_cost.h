#pragma once
// The tester's start measured from outside, against a plain dialog of the same toolkit and size with the
// same kinds of controls and text (and, for information, an empty one): the start until the first report
// is shown, and the peak resident memory (working set) of that start, medians of `runs` starts each after
// one warm-up start, with the simulated driver and companion running. Both rows pass when the tester takes
// at most `target_ratio` times the plain dialog's figure. `bin` is the folder of the programs; `toolkit`
// names the dialogs' toolkit in the notes. The window's size comes back in `width` and `height` (client
// area, pixels); with `runs` 0 only the warm-up is made.

#include <string>
#include <vector>

#include "table.h"

namespace vostrel {

bool MeasureStartup(const std::string& bin, int runs, const std::string& toolkit, double target_ratio,
                    std::vector<ResultRow>& rows, int& width, int& height);

}  // namespace vostrel
