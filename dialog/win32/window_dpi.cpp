#include "dialog/win32/window_dpi.h"

namespace vostrel {

namespace {

// The functions of Windows 10 (1607) and later, found at run time so that the program still starts on older
// systems; null where they are missing.
template <typename Function>
Function User32Function(const char* name) {
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // The cast from the generic procedure type is what GetProcAddress asks of every caller.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

int WindowDpi(HWND window) {
  static const auto get_dpi_for_window = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    const UINT dpi = get_dpi_for_window(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

int CaptionIconSize(bool big, int dpi) {
  const int metric = big ? SM_CXICON : SM_CXSMICON;
  static const auto metrics_for_dpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (metrics_for_dpi != nullptr) {
    const int size = metrics_for_dpi(metric, static_cast<UINT>(dpi));
    if (size > 0) return size;
  }
  // The system's metrics are for the system's DPI: scaled to the window's.
  return ::MulDiv(::GetSystemMetrics(metric), dpi, SystemDpi());
}

}  // namespace vostrel
