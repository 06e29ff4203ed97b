#pragma once
// A window's dots per inch and the icon sizes for them. Windows 10 (1607) and later tell each window's DPI,
// which follows the monitor it is on; older systems tell only the system's, which these fall back to.

#include <windows.h>

namespace vostrel {

// The DPI of `window`'s monitor (GetDpiForWindow, looked up at run time), or the system's.
int WindowDpi(HWND window);

// The side in pixels of a window's caption icon (`big`: the Alt+Tab one) at `dpi`.
int CaptionIconSize(bool big, int dpi);

}  // namespace vostrel
