#pragma once
// The seam between the dialog framework and a window system: one window built from a template. Each
// backend implements this interface and its factory in its folder (qt/, win32/), chosen by the build.

#include <memory>
#include <string>
#include <string_view>

#include "dialog/dialog_template.h"
#include "dialog/icon.h"

namespace vostrel {

// The commands of every dialog: Enter sends kIdOk, Escape and the close box send kIdCancel.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// What a window reports to its dialog, always on the window's own thread.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  // A button was pressed, Enter (kIdOk) or Escape or the close box (kIdCancel).
  virtual void DispatchCommand(int command_id) = 0;
  // A command queued by DialogWindow::PostCommand arrived.
  virtual void DispatchPostedCommand(int command_id) = 0;
  virtual void DispatchTimer(int timer_id) = 0;
};

class DialogWindow {
 public:
  virtual ~DialogWindow() = default;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Gives the focus to the first control in tab order that can take it.
  virtual void FocusFirstControl() = 0;
  // Runs the window system's events until QuitModalLoop.
  virtual void RunModalLoop() = 0;
  virtual void QuitModalLoop() = 0;

  virtual bool HasControl(int id) const = 0;
  virtual std::u16string ControlText(int id) const = 0;
  virtual void SetControlText(int id, std::u16string_view text) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  virtual bool IsControlEnabled(int id) const = 0;
  // The name that screen readers give the control. False when the system keeps no such name.
  virtual bool SetControlAccessibleName(int id, std::u16string_view name) = 0;

  // Starts (or restarts) timer `id` with a period in milliseconds; it runs until the window is destroyed.
  virtual bool StartTimer(int id, int period_ms) = 0;
  virtual void SetIcon(const Icon& icon, bool big) = 0;

  // Queues `command_id` for the window's thread. Safe from any thread while the window exists; the
  // dialog guarantees that it is not called during or after the window's destruction.
  virtual void PostCommand(int command_id) = 0;
};

// Creates the window for `dialog_template`, hidden, with its controls. Null when it cannot be created.
std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events,
                                                 DialogWindow* parent);

}  // namespace vostrel
