/*
 * Routes every message of the framework's loops through one dispatcher, which turns Enter into a
 * button press or IDOK before the dialog manager sees it, and lets a due timer go ahead of the
 * queue. Framework dialogs are told apart by a window property that MarkFrameworkDialog sets and
 * UnmarkFrameworkDialog removes. While the application's loop runs, closing the last visible
 * marked dialog posts WM_QUIT to end it.
 */
#include "dialog/win32/message_loop.h"

namespace vostrel {

namespace {

constexpr wchar_t kFrameworkDialogProperty[] = L"VostrelFrameworkDialog";

// Set only while RunApplicationLoop runs, so a dialog closed under a modal or test loop posts no
// WM_QUIT.
bool g_application_loop_running = false;

bool PeekDueTimer(MSG& message) { return ::PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE; }

bool PeekLoopMessage(MSG& message) {
  return PeekDueTimer(message) || ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
}

bool IsFrameworkDialog(HWND window) {
  return window != nullptr && ::GetPropW(window, kFrameworkDialogProperty) != nullptr;
}

bool IsWritableMultiLineEdit(HWND window) {
  wchar_t class_name[16] = {};
  if (::GetClassNameW(window, class_name, 16) == 0 || ::lstrcmpiW(class_name, L"Edit") != 0) return false;
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  return (style & ES_MULTILINE) != 0 && (style & ES_READONLY) == 0;
}

bool IsKeyDown(int virtual_key) { return (::GetKeyState(virtual_key) & 0x8000) != 0; }

bool IsEnabledPushButton(HWND window) {
  wchar_t class_name[16] = {};
  if (::GetClassNameW(window, class_name, 16) == 0 || ::lstrcmpiW(class_name, L"Button") != 0) return false;
  const auto type = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
  return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && ::IsWindowEnabled(window) != FALSE;
}

// Enter in a multi-line edit field would otherwise be the field's: the framework's contract is that it
// means OK there and everywhere else, except on a focused push button, which Windows draws as the default
// one and which Enter presses, as on every dialog.
bool HandleEnter(HWND dialog, const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_RETURN) return false;
  // Ctrl+Enter inserts CR LF at the caret of a writable multi-line edit; anywhere else it returns
  // false and takes the usual path.
  if (IsKeyDown(VK_CONTROL)) {
    if (!IsWritableMultiLineEdit(message.hwnd)) return false;
    ::SendMessageW(message.hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\n"));
    return true;
  }
  // Enter sent to the dialog itself, or to a control that is not an enabled push button, falls
  // through to IDOK.
  if (message.hwnd != dialog && IsEnabledPushButton(message.hwnd)) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(message.hwnd), BN_CLICKED),
                   reinterpret_cast<LPARAM>(message.hwnd));
    return true;
  }
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return true;
}

struct VisibleDialogSearch {
  HWND closing;
  bool found;
};

BOOL CALLBACK FindVisibleFrameworkDialog(HWND window, LPARAM search_address) {
  auto& search = *reinterpret_cast<VisibleDialogSearch*>(search_address);
  // Returning FALSE stops the enumeration at the first match; the closing dialog is skipped
  // because it may still be visible.
  if (window != search.closing && IsFrameworkDialog(window) && ::IsWindowVisible(window)) {
    search.found = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void MarkFrameworkDialog(HWND dialog) { ::SetPropW(dialog, kFrameworkDialogProperty, dialog); }

void UnmarkFrameworkDialog(HWND dialog) { ::RemovePropW(dialog, kFrameworkDialogProperty); }

void DispatchLoopMessage(MSG& message) {
  // GA_ROOT maps a focused control to its top-level dialog, so keys sent to a child still get the
  // dialog's handling.
  HWND dialog = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (IsFrameworkDialog(dialog)) {
    if (HandleEnter(dialog, message)) return;
    if (::IsDialogMessageW(dialog, &message)) return;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

BOOL GetLoopMessage(MSG& message) {
  if (PeekDueTimer(message)) return TRUE;
  return ::GetMessageW(&message, nullptr, 0, 0);
}

bool DispatchPendingMessages(const std::function<bool()>& stop) {
  MSG message;
  while (PeekLoopMessage(message)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    DispatchLoopMessage(message);
    // The check comes after each message, so at least one queued message is handled before stop
    // can end the call.
    if (stop && stop()) return true;
  }
  return true;
}

int RunApplicationLoop() {
  g_application_loop_running = true;
  MSG message;
  BOOL got = FALSE;
  while ((got = GetLoopMessage(message)) > 0) DispatchLoopMessage(message);
  g_application_loop_running = false;
  // GetMessageW gives -1 on failure, which becomes exit code 1; 0 means WM_QUIT, whose wParam is
  // the code.
  return got == 0 ? static_cast<int>(message.wParam) : 1;
}

void OnFrameworkDialogClosed(HWND dialog) {
  if (!g_application_loop_running) return;
  VisibleDialogSearch search{dialog, false};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindVisibleFrameworkDialog, reinterpret_cast<LPARAM>(&search));
  if (!search.found) ::PostQuitMessage(0);
}

}  // namespace vostrel
