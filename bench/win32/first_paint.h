#pragma once
// The end of a start-up run on Windows: prints "shown <ns> <peak KiB>[ <width> <height>]" on standard
// output (the steady clock's time, the one the measuring process starts its children by; the peak working
// set so far; the client area of `window` when one is given) and ends the process at once, as a program
// would at the moment its first paint is done.

#include <windows.h>

namespace vostrel {

[[noreturn]] void ReportFirstPaintAndExit(HWND window);

// Ends the process as above once `field` has painted for the first time (its own window procedure runs
// first: the paint is done when it returns), with the client area of the field's dialog.
void EndAtFirstPaintOf(HWND field);

}  // namespace vostrel
