#pragma once
// The dialog window of the headless window system, for tests: the controls are plain state, input arrives
// through the methods below (the UI driver's), and the window's events run on the event loop
// (event_loop.h). Fonts are made up with fixed metrics, so that layouts come out the same on every machine.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/dialog_units.h"
#include "dialog/dialog_window.h"

namespace vostrel::headless {

class HeadlessDialogWindow final : public DialogWindow {
 public:
  struct Control {
    int id;
    ControlKind kind;
    std::uint32_t styles;
    std::u16string text;  // an edit field's in the dialog's line-end convention
    bool enabled;
    PixelRect rect;
    std::u16string accessible_name = {};
  };

  HeadlessDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events);
  ~HeadlessDialogWindow() override;
  HeadlessDialogWindow(const HeadlessDialogWindow&) = delete;
  HeadlessDialogWindow& operator=(const HeadlessDialogWindow&) = delete;

  void Show() override { visible_ = true; }
  void Hide() override { visible_ = false; }
  void FocusFirstControl() override;
  void RunModalLoop() override;
  void QuitModalLoop() override;
  bool HasControl(int id) const override { return Find(id) != nullptr; }
  std::u16string ControlText(int id) const override;
  void SetControlText(int id, std::u16string_view text) override;
  void EnableControl(int id, bool enable) override;
  bool IsControlEnabled(int id) const override;
  bool SetControlAccessibleName(int id, std::u16string_view name) override;
  bool StartTimer(int id, int period_ms) override;
  void SetIcon(const Icon& icon, bool big) override;
  void PostCommand(int command_id) override;

  // The event loop's side.
  void DeliverPostedCommand(int command_id) { events_.DispatchPostedCommand(command_id); }
  // Dispatches the timers due at `now` and schedules their next tick; true when one was due.
  bool DeliverDueTimers(std::chrono::steady_clock::time_point now);
  std::chrono::steady_clock::time_point NextTimerDue(std::chrono::steady_clock::time_point limit) const;

  // The user's input, as the UI driver gives it. Keys go to the control that has the focus.
  void FocusControl(int id);
  void Click(int id);
  void PressEnter(bool ctrl);
  void PressEscape() { events_.DispatchCommand(kIdCancel); }
  void PressSpace();
  void PressTab(bool backwards);
  // False when no enabled button has the mnemonic.
  bool PressMnemonic(char16_t letter);
  void Type(int id, std::u16string_view text, bool over_all);
  // The close box: the cancel command, and the dialog decides whether it ends.
  void Close() { events_.DispatchCommand(kIdCancel); }

  // What the user sees.
  const Control* Find(int id) const;
  bool IsVisible() const { return visible_; }
  const std::u16string& Caption() const { return caption_; }
  const std::u16string& FontFamily() const { return font_family_; }
  int FontPointSize() const { return font_point_size_; }
  PixelRect ClientRect() const { return client_; }
  bool UserCanResize() const { return resizable_; }
  int FocusedControl() const;
  bool HasIcon() const { return !small_icon_.IsEmpty() || !big_icon_.IsEmpty(); }
  std::uint32_t IconPixel(int size, int x, int y) const;

 private:
  struct Timer {
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
  };
  struct ModalLoop {
    bool quit = false;
    bool window_destroyed = false;
  };

  Control* MutableControl(int id);
  bool TakesFocus(const Control& control) const;
  void MoveFocus(bool backwards);

  DialogEvents& events_;
  std::u16string caption_;
  std::u16string font_family_;
  int font_point_size_;
  PixelRect client_;
  bool resizable_;
  bool visible_ = false;
  std::vector<Control> controls_;  // template order, which is the tab order
  int focused_ = -1;               // index into controls_
  std::map<int, Timer> timers_;
  Icon small_icon_;
  Icon big_icon_;
  ModalLoop* modal_loop_ = nullptr;
};

// The made-up font's base units at a point size: every character of the alphabet as wide as three quarters
// of the size, the line a third taller than the size plus two pixels (6 x 13 at 8 points).
BaseUnits HeadlessBaseUnits(int point_size);

}  // namespace vostrel::headless
