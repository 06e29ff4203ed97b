/*
 * Gives a dialog a window built from its template and routes commands to it. Create builds the
 * window under the parent's window, opens the channel for posted commands, runs OnInitDialog and
 * then shows the window. DoModal adds a modal loop that EndDialog ends. PostCommand may be called
 * from other threads: it queues each command id at most once until DispatchPostedCommand takes it,
 * and posting stops when the window is destroyed.
 */
#include "dialog/dialog.h"

#include <algorithm>
#include <utility>

namespace vostrel {

Dialog::Dialog(DialogTemplate dialog_template, Dialog* parent)
    : template_(std::move(dialog_template)), parent_(parent) {}

Dialog::~Dialog() { DestroyWindow(); }

bool Dialog::Create() {
  // A second Create keeps the existing window and does not run OnInitDialog again.
  if (window_) return true;
  window_ = CreateDialogWindow(template_, *this, parent_ != nullptr ? parent_->Window() : nullptr);
  if (!window_) return false;
  {
    const std::lock_guard lock(post_mutex_);
    post_target_ = window_.get();
    queued_posts_.clear();
  }
  ended_ = false;
  result_ = 0;
  const bool focus_first = OnInitDialog();
  // OnInitDialog may end or destroy the dialog; then the window is neither shown nor focused, and
  // the result tells whether a window remains.
  if (ended_ || !window_) return window_ != nullptr;
  if ((template_.styles & dialog_style::kVisible) != 0) window_->Show();
  if (focus_first) window_->FocusFirstControl();
  return true;
}

int Dialog::DoModal() {
  if (!Create()) return -1;
  // When OnInitDialog already called EndDialog, no loop runs and that result is returned.
  if (!ended_) {
    in_modal_loop_ = true;
    window_->RunModalLoop();
    in_modal_loop_ = false;
  }
  DestroyWindow();
  // -1 comes only from a window that could not be created; otherwise the value given to EndDialog,
  // or 0.
  return result_;
}

void Dialog::DestroyWindow() {
  {
    const std::lock_guard lock(post_mutex_);
    post_target_ = nullptr;
    // The window takes its queued commands with it.
    queued_posts_.clear();
  }
  window_.reset();
}

void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (!window_) return;
  window_->Hide();
  // Outside a modal loop the window is only hidden and stays until DestroyWindow.
  if (in_modal_loop_) window_->QuitModalLoop();
}

std::u16string Dialog::GetDlgItemText(int id) const {
  return window_ && window_->HasControl(id) ? window_->ControlText(id) : std::u16string();
}

void Dialog::SetDlgItemText(int id, std::u16string_view text) {
  if (window_ && window_->HasControl(id)) window_->SetControlText(id, text);
}

void Dialog::EnableDlgItem(int id, bool enable) {
  if (window_ && window_->HasControl(id)) window_->EnableControl(id, enable);
}

bool Dialog::SetDlgItemAccessibleName(int id, std::u16string_view name) {
  return window_ && window_->HasControl(id) && window_->SetControlAccessibleName(id, name);
}

bool Dialog::IsDlgItemEnabled(int id) const {
  return window_ && window_->HasControl(id) && window_->IsControlEnabled(id);
}

bool Dialog::SetTimer(int id, int period_ms) { return window_ && window_->StartTimer(id, period_ms); }

void Dialog::SetIcon(const Icon& icon, bool big) {
  if (window_) window_->SetIcon(icon, big);
}

bool Dialog::PostCommand(int command_id) {
  const std::lock_guard lock(post_mutex_);
  if (post_target_ == nullptr) return false;
  // A command still queued is not posted again, so repeated posts collapse into one dispatch; true
  // is returned because the queued one will still run.
  if (std::find(queued_posts_.begin(), queued_posts_.end(), command_id) != queued_posts_.end()) return true;
  queued_posts_.push_back(command_id);
  // Posted under the lock, so DestroyWindow cannot clear post_target_ between the check and the
  // post.
  post_target_->PostCommand(command_id);
  return true;
}

void Dialog::DispatchPostedCommand(int command_id) {
  {
    // Before the handler runs: what is posted while it runs may be news to it, and queues anew.
    const std::lock_guard lock(post_mutex_);
    std::erase(queued_posts_, command_id);
  }
  OnCommand(command_id);
}

void Dialog::OnCommand(int command_id) {
  if (command_id == kIdOk) {
    OnOK();
  } else if (command_id == kIdCancel) {
    OnCancel();
  }
}

}  // namespace vostrel
