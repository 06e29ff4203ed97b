#pragma once
// Drives a live dialog the way its user would, through the window system: clicks, keys, typing and the
// close box; and reads back what the window shows. For tests and measurements only (library ui_driver):
// each dialog backend implements this header in its folder under the same file name, so that the same
// tests run on every backend.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dialog/dialog.h"
#include "dialog/dialog_units.h"

namespace vostrel {

// Starts the window system for a program without a display (tests, measurements) and ends it when it goes.
// One at a time, before the first dialog is created.
class HeadlessWindowSystem {
 public:
  HeadlessWindowSystem();
  ~HeadlessWindowSystem();
  HeadlessWindowSystem(const HeadlessWindowSystem&) = delete;
  HeadlessWindowSystem& operator=(const HeadlessWindowSystem&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Handles this thread's window-system events until `done` holds (true) or `timeout` has passed with it
// still false (false). `done` is checked at least every few milliseconds, also when no event comes, so it
// may watch what other threads or processes do.
bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60));
// Handles the events queued by now, posted commands included, and returns without waiting for more.
void RunPendingEvents();

enum class Key { kEnter, kKeypadEnter, kEscape, kSpace, kTab };

// Keys held down while a key is pressed; combined with |.
namespace key_modifier {
inline constexpr unsigned kNone = 0;
inline constexpr unsigned kShift = 1u << 0;
inline constexpr unsigned kCtrl = 1u << 1;
inline constexpr unsigned kAlt = 1u << 2;
}  // namespace key_modifier

// Works on the dialog's current window; the dialog must have one for as long as the driver is used.
class UiDriver {
 public:
  explicit UiDriver(Dialog& dialog) : dialog_(dialog) {}

  // The user's actions. Keys and typing on a control give it the focus first; in an edit field the caret
  // then stands behind the last character, as after a click there.
  void Click(int control_id);
  void Focus(int control_id);
  void PressKey(int control_id, Key key, unsigned modifiers = key_modifier::kNone);
  // A key on the window itself rather than on one of its controls.
  void PressKeyOnWindow(Key key, unsigned modifiers = key_modifier::kNone);
  // Alt + `letter` (a..z), once the window is the active one; false when it never became active.
  bool PressMnemonic(char letter);
  void TypeAtEnd(int control_id, std::u16string_view text);
  // Selects all of the field's text and types over it.
  void TypeOverAll(int control_id, std::u16string_view text);
  void CloseWithCloseBox();

  // What the user sees.
  bool IsVisible() const;
  std::u16string Caption() const;
  // The text as shown: a button's or static text's mnemonic mark '&' left out ("&&" shows one '&').
  std::u16string ShownText(int control_id) const;
  // Lines a multi-line edit field shows (a line that wraps counts once).
  int ShownLineCount(int control_id) const;
  bool IsEnabled(int control_id) const;
  // The control's name as the platform's accessibility interface tells screen readers; none when it tells
  // nothing.
  std::optional<std::u16string> AccessibleName(int control_id) const;
  // Whether Enter on the dialog would press this button, and it is drawn so.
  bool IsDefaultButton(int control_id) const;
  // The number of the control that has the focus; kNoControlId when none of the numbered ones has it.
  int FocusedControl() const;
  // In pixels; the client area at (0, 0), the controls relative to it.
  PixelRect ClientRect() const;
  PixelRect ControlRect(int control_id) const;
  bool UserCanResize() const;
  std::u16string FontFamily() const;
  int FontPointSize() const;
  bool HasIcon() const;
  // A pixel (0xAARRGGBB) of the window's icon drawn `size` pixels square; 0 when there is no icon.
  std::uint32_t IconPixel(int size, int x, int y) const;

 private:
  Dialog& dialog_;
};

}  // namespace vostrel
