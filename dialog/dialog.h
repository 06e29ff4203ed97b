#pragma once
// A dialog window built from a template, with controls addressed by number, a window timer, and commands
// that arrive by number from its buttons, its keys and other threads.
//
// Derived classes override the handlers. Keys: Enter sends kIdOk, also from a multi-line edit field, except
// on a focused push button, which it presses (as a click would); Escape and the close box send kIdCancel.
// No button is the default button.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/dialog_window.h"
#include "dialog/icon.h"

namespace vostrel {

class Dialog : private DialogEvents {
 public:
  explicit Dialog(DialogTemplate dialog_template, Dialog* parent = nullptr);
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  virtual ~Dialog();

  // Creates the window, initialises it (OnInitDialog), shows it and handles its events until EndDialog;
  // then destroys the window. Returns the result given to EndDialog, or -1 when the window could not be
  // created.
  int DoModal();

  // The first half of DoModal, without the loop: create, initialise, show. For driving a dialog from
  // outside (tests). False when the window could not be created.
  bool Create();
  // Destroys the window; posted commands are dropped from then on.
  void DestroyWindow();
  bool HasWindow() const { return window_ != nullptr; }

  // Ends the dialog: hides the window and lets DoModal return `result`.
  void EndDialog(int result);
  bool IsEnded() const { return ended_; }
  int Result() const { return result_; }

  // Controls by number. A number that names no control is ignored (empty text, disabled).
  std::u16string GetDlgItemText(int id) const;
  void SetDlgItemText(int id, std::u16string_view text);
  void EnableDlgItem(int id, bool enable);
  bool IsDlgItemEnabled(int id) const;
  // The name that screen readers give the control, where the order of the controls would give it a wrong
  // one. False when the system keeps no such name, or there is no such control.
  bool SetDlgItemAccessibleName(int id, std::u16string_view name);

  bool SetTimer(int id, int period_ms);
  void SetIcon(const Icon& icon, bool big);

  // From any thread: queues the command for the window's thread. False (dropped) when there is no window.
  // A command that is queued already and not yet dispatched takes the post in: commands coalesce, so that
  // a sender faster than the handler never makes the queue grow (a handler acts on the state it finds when
  // it runs). A post from the time the handler has started queues the command again.
  bool PostCommand(int command_id);

  // Handlers, called on the window's thread.
  virtual bool OnInitDialog() { return true; }  // true: focus the first control that takes it
  virtual void OnOK() { EndDialog(kIdOk); }
  virtual void OnCancel() { EndDialog(kIdCancel); }
  virtual void OnTimer(int /*timer_id*/) {}
  // Routes kIdOk and kIdCancel; derived classes handle their own numbers and call this for the rest.
  virtual void OnCommand(int command_id);

  // The backend's window, for backend-specific access (tests); null when there is none.
  DialogWindow* Window() const { return window_.get(); }

 private:
  void DispatchCommand(int command_id) override { OnCommand(command_id); }
  void DispatchPostedCommand(int command_id) override;
  void DispatchTimer(int timer_id) override { OnTimer(timer_id); }

  DialogTemplate template_;
  Dialog* parent_;
  std::unique_ptr<DialogWindow> window_;
  bool ended_ = false;
  bool in_modal_loop_ = false;
  int result_ = 0;
  // Guards the window's existence against posts from other threads, and the posted commands that are
  // queued and not yet dispatched.
  std::mutex post_mutex_;
  DialogWindow* post_target_ = nullptr;
  std::vector<int> queued_posts_;
};

}  // namespace vostrel
