#include "dialog/win32/win32_dialog_window.h"

#include "dialog/win32/accessible_name.h"
#include "dialog/win32/dialog_template_memory.h"
#include "dialog/win32/message_loop.h"
#include "dialog/win32/wide_text.h"
#include "dialog/win32/win32_icon.h"
#include "dialog/win32/window_dpi.h"

namespace vostrel {

namespace {

// What setting a text does to an edit field besides the text: the caret at the start with nothing
// selected, the view at the top left, nothing to undo, not modified.
void ResetEditAsIfSet(HWND edit) {
  ::SendMessageW(edit, EM_SETSEL, 0, 0);
  ::SendMessageW(edit, WM_VSCROLL, SB_TOP, 0);
  ::SendMessageW(edit, WM_HSCROLL, SB_LEFT, 0);
  ::SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
  ::SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
}

// A command queued from any thread for the window's thread: wParam carries its number.
constexpr UINT kPostedCommandMessage = WM_APP + 1;

DWORD WindowStyle(HWND window) { return static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)); }

}  // namespace

std::unique_ptr<Win32DialogWindow> Win32DialogWindow::Create(const DialogTemplate& dialog_template,
                                                             DialogEvents& events, HWND owner) {
  const std::vector<WORD> memory = BuildDialogTemplateMemory(dialog_template);
  std::unique_ptr<Win32DialogWindow> window(new Win32DialogWindow(events));
  // Modeless, so that the framework's loop runs it and the dialog ends only when the framework says so.
  HWND handle =
      ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(memory.data()), owner,
                                   DialogProc, reinterpret_cast<LPARAM>(window.get()));
  if (handle == nullptr) return nullptr;
  window->window_.Reset(handle);
  for (const ControlTemplate& control : dialog_template.controls) {
    if (control.kind == ControlKind::kEdit && (control.styles & control_style::kMultiLine) != 0 &&
        control.id != kNoControlId) {
      // The template's text goes in again, with the field's line ends.
      window->line_ends_[control.id];
      window->SetControlText(control.id, control.text);
    }
  }
  window->CentreOverOwner(owner);
  return window;
}

Win32DialogWindow::~Win32DialogWindow() {
  if (window_) {
    OnFrameworkDialogClosed(window_.Get());
    // Nothing may reach this object once it is gone: WM_DESTROY and what follows find no owner.
    ::SetWindowLongPtrW(window_.Get(), DWLP_USER, 0);
  }
}

HWND Win32DialogWindow::Control(int id) const {
  if (id == kNoControlId || !window_) return nullptr;
  return ::GetDlgItem(window_.Get(), id);
}

void Win32DialogWindow::CentreOverOwner(HWND owner) {
  RECT area{};
  if (owner != nullptr) {
    ::GetWindowRect(owner, &area);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    area = monitor.rcWork;
  }
  RECT frame{};
  ::GetWindowRect(handle_, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  ::SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32DialogWindow::Show() {
  ::ShowWindow(handle_, SW_SHOW);
  ::SetForegroundWindow(handle_);
}

void Win32DialogWindow::Hide() {
  ::ShowWindow(handle_, SW_HIDE);
  OnFrameworkDialogClosed(handle_);
}

void Win32DialogWindow::FocusFirstControl() {
  // Children are in template order, which is the tab order.
  for (HWND child = ::GetWindow(handle_, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const DWORD style = WindowStyle(child);
    if ((style & WS_TABSTOP) == 0 || (style & WS_VISIBLE) == 0 || (style & WS_DISABLED) != 0) continue;
    ::SendMessageW(handle_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(child), TRUE);
    return;
  }
}

void Win32DialogWindow::RunModalLoop() {
  quit_requested_ = false;
  if (!::IsWindowVisible(handle_)) Show();
  // Modal to its owner, as a dialog box is.
  HWND owner = ::GetWindow(handle_, GW_OWNER);
  const bool disable_owner = owner != nullptr && ::IsWindowEnabled(owner);
  if (disable_owner) ::EnableWindow(owner, FALSE);
  MSG message;
  while (!quit_requested_) {
    const BOOL got = GetLoopMessage(message);
    if (got == 0) {
      // The application is ending: the outer loop sees the quit too.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got < 0) break;
    DispatchLoopMessage(message);
  }
  if (disable_owner) ::EnableWindow(owner, TRUE);
}

void Win32DialogWindow::QuitModalLoop() {
  quit_requested_ = true;
  // Wakes a loop that waits in GetMessage.
  ::PostMessageW(handle_, WM_NULL, 0, 0);
}

bool Win32DialogWindow::HasControl(int id) const { return Control(id) != nullptr; }

std::u16string Win32DialogWindow::ControlText(int id) const {
  HWND control = Control(id);
  if (control == nullptr) return {};
  std::u16string text = ReadWindowText(control);
  if (const auto found = line_ends_.find(id); found != line_ends_.end()) return found->second.ReadBack(text);
  return text;
}

void Win32DialogWindow::SetControlText(int id, std::u16string_view text) {
  HWND control = Control(id);
  if (control == nullptr) return;
  if (const auto found = line_ends_.find(id); found != line_ends_.end()) {
    const std::u16string shown = found->second.Shown(text);
    // A republished record often leaves the report as it was. Setting the same text again would lay out
    // every line and redraw the scroll bars while the person sees no change; the field is only left as
    // setting it leaves it.
    if (ReadWindowText(control) == shown) {
      ResetEditAsIfSet(control);
    } else {
      WriteWindowText(control, shown);
    }
  } else {
    WriteWindowText(control, text);
  }
}

void Win32DialogWindow::EnableControl(int id, bool enable) {
  HWND control = Control(id);
  if (control == nullptr) return;
  // A disabled control that kept the focus would leave the keyboard with nothing to act on: the focus
  // moves on to the next control first.
  if (!enable && ::GetFocus() == control) ::SendMessageW(handle_, WM_NEXTDLGCTL, 0, FALSE);
  ::EnableWindow(control, enable ? TRUE : FALSE);
}

bool Win32DialogWindow::SetControlAccessibleName(int id, std::u16string_view name) {
  HWND control = Control(id);
  return control != nullptr && accessible_names_.Annotate(control, name);
}

bool Win32DialogWindow::IsControlEnabled(int id) const {
  HWND control = Control(id);
  return control != nullptr && ::IsWindowEnabled(control) != FALSE;
}

bool Win32DialogWindow::StartTimer(int id, int period_ms) {
  if (period_ms < 0) return false;
  // SetTimer with an id that runs already restarts it.
  return ::SetTimer(handle_, static_cast<UINT_PTR>(id), static_cast<UINT>(period_ms), nullptr) != 0;
}

void Win32DialogWindow::SetIcon(const Icon& icon, bool big) {
  (big ? big_picture_ : small_picture_) = icon;
  MakeIcon(big, WindowDpi(handle_));
}

void Win32DialogWindow::MakeIcon(bool big, int dpi) {
  const Icon& picture = big ? big_picture_ : small_picture_;
  if (picture.IsEmpty()) return;
  UniqueIcon made = CreateIconFromPixels(picture, CaptionIconSize(big, dpi));
  if (!made) return;
  ::SendMessageW(handle_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(made.Get()));
  // The window no longer uses the old icon: it may go now.
  (big ? big_icon_ : small_icon_) = std::move(made);
}

void Win32DialogWindow::PostCommand(int command_id) {
  ::PostMessageW(handle_, kPostedCommandMessage, static_cast<WPARAM>(command_id), 0);
}

bool Win32DialogWindow::PaintMinimised() {
  if (!::IsIconic(handle_) || !big_icon_) return false;
  const PaintContext paint(handle_);
  HDC dc = paint.Get();
  ::SendMessageW(handle_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int icon_width = ::GetSystemMetrics(SM_CXICON);
  const int icon_height = ::GetSystemMetrics(SM_CYICON);
  RECT client{};
  ::GetClientRect(handle_, &client);
  const int x = (client.right - client.left - icon_width + 1) / 2;
  const int y = (client.bottom - client.top - icon_height + 1) / 2;
  ::DrawIcon(dc, x, y, big_icon_.Get());
  return true;
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Win32DialogWindow*>(lparam);
    self->handle_ = window;
    ::SetWindowLongPtrW(window, DWLP_USER, lparam);
    MarkFrameworkDialog(window);
    // The framework gives the focus itself, once the dialog is initialised.
    return FALSE;
  }
  if (message == WM_NCDESTROY) UnmarkFrameworkDialog(window);
  auto* self = reinterpret_cast<Win32DialogWindow*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self != nullptr ? self->HandleMessage(message, wparam, lparam) : FALSE;
}

INT_PTR Win32DialogWindow::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Buttons, and IDOK or IDCANCEL from the dialog manager; the edit fields' notifications are not
      // commands.
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      events_.DispatchCommand(static_cast<int>(LOWORD(wparam)));
      return TRUE;
    case kPostedCommandMessage:
      events_.DispatchPostedCommand(static_cast<int>(wparam));
      return TRUE;
    case WM_TIMER:
      events_.DispatchTimer(static_cast<int>(wparam));
      return TRUE;
    case WM_PAINT:
      return PaintMinimised() ? TRUE : FALSE;
    case WM_DPICHANGED:
      // Moved to a monitor of another scale (or the scale changed): the caption icons at the new DPI. The
      // dialog manager rescales the dialog itself.
      MakeIcon(true, HIWORD(wparam));
      MakeIcon(false, HIWORD(wparam));
      return FALSE;
    case WM_QUERYDRAGICON:
      // One of the messages whose result the dialog procedure returns itself.
      return reinterpret_cast<INT_PTR>(big_icon_.Get());
    default:
      (void)lparam;
      return FALSE;
  }
}

std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events,
                                                 DialogWindow* parent) {
  auto* owner = dynamic_cast<Win32DialogWindow*>(parent);
  return Win32DialogWindow::Create(dialog_template, events, owner != nullptr ? owner->Handle() : nullptr);
}

}  // namespace vostrel
