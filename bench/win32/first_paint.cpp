#include "first_paint.h"

#include <commctrl.h>

#include <chrono>
#include <string>

#include "process_figures.h"

namespace vostrel {

void ReportFirstPaintAndExit(HWND window) {
  const auto shown =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::string line = "shown " + std::to_string(shown) + " " + std::to_string(PeakResidentKib());
  RECT client{};
  if (window != nullptr && GetClientRect(window, &client)) {
    line += " " + std::to_string(client.right - client.left) + " " + std::to_string(client.bottom - client.top);
  }
  line += "\n";
  // Straight to the handle the measuring process gave: a GUI program's C runtime may have no stdout.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  // No clean-up: the figure is the start, not the end.
  TerminateProcess(GetCurrentProcess(), 0);
  ExitProcess(0);
}

namespace {

LRESULT CALLBACK FirstPaintProc(HWND field, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                DWORD_PTR /*data*/) {
  const LRESULT result = DefSubclassProc(field, message, wparam, lparam);
  if (message == WM_PAINT) ReportFirstPaintAndExit(GetParent(field));
  return result;
}

}  // namespace

void EndAtFirstPaintOf(HWND field) { SetWindowSubclass(field, FirstPaintProc, 1, 0); }

}  // namespace vostrel
