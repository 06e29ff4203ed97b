#pragma once
// The dialog window on Win32: a modeless dialog created from an in-memory template, run by the framework's
// own modal loop (message_loop.h), its controls the dialog manager's child windows by number.

#include <windows.h>

#include <map>
#include <memory>

#include "dialog/dialog_window.h"
#include "dialog/win32/accessible_name.h"
#include "dialog/win32/edit_line_ends.h"
#include "dialog/win32/win32_handles.h"

namespace vostrel {

class Win32DialogWindow final : public DialogWindow {
 public:
  // Null when the system cannot create the window (no window station, say).
  static std::unique_ptr<Win32DialogWindow> Create(const DialogTemplate& dialog_template, DialogEvents& events,
                                                   HWND owner);
  ~Win32DialogWindow() override;
  Win32DialogWindow(const Win32DialogWindow&) = delete;
  Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

  // For backend-specific use (tests): the dialog's window and a control's window by number.
  HWND Handle() const { return window_.Get(); }
  HWND Control(int id) const;

  void Show() override;
  void Hide() override;
  void FocusFirstControl() override;
  void RunModalLoop() override;
  void QuitModalLoop() override;
  bool HasControl(int id) const override;
  std::u16string ControlText(int id) const override;
  void SetControlText(int id, std::u16string_view text) override;
  void EnableControl(int id, bool enable) override;
  bool IsControlEnabled(int id) const override;
  bool SetControlAccessibleName(int id, std::u16string_view name) override;
  bool StartTimer(int id, int period_ms) override;
  void SetIcon(const Icon& icon, bool big) override;
  void PostCommand(int command_id) override;

 private:
  explicit Win32DialogWindow(DialogEvents& events) : events_(events) {}

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool PaintMinimised();
  // Makes the caption icon (`big` or small) from its picture at `dpi`.
  void MakeIcon(bool big, int dpi);
  void CentreOverOwner(HWND owner);

  DialogEvents& events_;
  // Set in WM_INITDIALOG, before the window_ owner takes the handle.
  HWND handle_ = nullptr;
  bool quit_requested_ = false;
  // Line ends of the multi-line edit fields, by control number.
  std::map<int, EditLineEnds> line_ends_;
  // The icons' pictures, made again when the window's DPI changes.
  Icon big_picture_;
  Icon small_picture_;
  // The controls' accessible names, set through one service for all of them (made on first use).
  AccessibleNameAnnotator accessible_names_;
  // The window uses the icons until it is gone: they are destroyed after it.
  UniqueIcon big_icon_;
  UniqueIcon small_icon_;
  UniqueWindow window_;
};

}  // namespace vostrel
