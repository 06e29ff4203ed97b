// vostrel-empty-dialog (Windows): the baseline of the tester's start-up figures, an empty Win32 dialog from
// an in-memory template with the tester's font, its client area of a given size.
//   vostrel-empty-dialog WIDTH HEIGHT [--first-paint] [--controls]
// Without --first-paint it shows the dialog until it is closed or terminated. With it, it ends once its
// first paint is done, or with --controls its report field's, as the tester's probe ends (first_paint.h says
// what it prints). --controls fills the dialog with the tester's kinds of controls and a report-sized text,
// as plain Win32 windows: what any dialog that shows such text costs, without the tester's own code.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "empty_dialog_options.h"
#include "first_paint.h"

namespace vostrel {

namespace {

// A DLGTEMPLATE without controls: a modal frame with a caption, "MS Shell Dlg" 8 as the tester has.
std::vector<WORD> EmptyTemplate() {
  DLGTEMPLATE header{};
  header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  std::vector<WORD> words(sizeof header / sizeof(WORD));
  std::memcpy(words.data(), &header, sizeof header);
  words.push_back(0);  // no menu
  words.push_back(0);  // the standard dialog class
  for (const wchar_t c : std::wstring(L"Empty dialog")) words.push_back(static_cast<WORD>(c));
  words.push_back(0);
  words.push_back(8);  // point size
  for (const wchar_t c : std::wstring(L"MS Shell Dlg")) words.push_back(static_cast<WORD>(c));
  words.push_back(0);
  return words;
}

HWND AddControl(HWND dialog, const wchar_t* window_class, const wchar_t* text, DWORD style, int x, int y, int width,
                int height) {
  HWND control = CreateWindowExW(0, window_class, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, dialog,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(SendMessageW(dialog, WM_GETFONT, 0, 0)), FALSE);
  return control;
}

// Roughly the tester's layout, in the tester's order (which is the order its controls paint in): the first
// button, the report field with some thirty lines, the heading, the time field with its label, the other
// two buttons. Returns the report field.
HWND AddControls(HWND dialog, int width, int height) {
  const wchar_t* buttons[] = {L"&Trigger update", L"Set Auth failed", L"Start program"};
  const auto add_button = [&](int i) {
    AddControl(dialog, L"BUTTON", buttons[i], BS_PUSHBUTTON | WS_TABSTOP, 10 + i * (width - 20) / 3, height - 30,
               (width - 20) / 3 - 6, 24);
  };
  add_button(0);
  std::wstring text;
  for (int i = 0; i < 30; ++i) {
    text += L"Field number " + std::to_wstring(i) + L": some value of the record\r\n";
  }
  HWND report = AddControl(
      dialog, L"EDIT", text.c_str(),
      WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP,
      10, 30, width - 20, height * 7 / 10);
  AddControl(dialog, L"STATIC", L"The following user information was collected", 0, 10, 10, width - 20, 14);
  AddControl(dialog, L"EDIT", L"05.03.2024 14:07:09:045", WS_BORDER | ES_READONLY | WS_TABSTOP, 140,
             height * 7 / 10 + 40, width - 150, 20);
  AddControl(dialog, L"STATIC", L"Information updated:", 0, 10, height * 7 / 10 + 40, 120, 20);
  add_button(1);
  add_button(2);
  return report;
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& options = *reinterpret_cast<const EmptyDialogOptions*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      // The client area of the asked size: the frame around it is the system's.
      RECT frame{0, 0, options.width, options.height};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
      SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER);
      // With controls, the run ends at the report field's first paint, as the tester's probe does: the
      // dialog's own paint comes before its controls paint theirs.
      if (options.controls && options.first_paint) {
        EndAtFirstPaintOf(AddControls(dialog, options.width, options.height));
      } else if (options.controls) {
        AddControls(dialog, options.width, options.height);
      }
      return TRUE;
    }
    case WM_PAINT: {
      const auto* options = reinterpret_cast<const EmptyDialogOptions*>(GetWindowLongPtrW(dialog, DWLP_USER));
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      if (options != nullptr && options->first_paint && !options->controls) ReportFirstPaintAndExit(nullptr);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  EmptyDialogOptions options;
  const vostrel::cmdline::CommandLine line =
      ReadEmptyDialogCommandLine(vostrel::cmdline::Arguments(argc, argv), options);
  // A GUI program: straight to the handles the caller gave (its C runtime may have no standard streams), never
  // a message box that would wait for a click.
  const auto write = [](DWORD stream, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  };
  if (line.outcome == vostrel::cmdline::CommandLine::Outcome::kHelp) {
    write(STD_OUTPUT_HANDLE, vostrel::cmdline::HelpText(kEmptyDialogSyntax));
    return 0;
  }
  if (line.outcome == vostrel::cmdline::CommandLine::Outcome::kUsageError) {
    write(STD_ERROR_HANDLE, vostrel::cmdline::UsageErrorText(kEmptyDialogSyntax.program, line.error));
    return vostrel::cmdline::kUsageExitStatus;
  }
  // As the tester asks for them.
  const INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&common);
  const std::vector<WORD> dialog_template = EmptyTemplate();
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialog_template.data()), nullptr,
                          DialogProc, reinterpret_cast<LPARAM>(&options));
  return 0;
}
