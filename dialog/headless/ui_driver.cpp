// The UI driver of the headless window system: input goes straight to the window's state, and the events
// run on the headless event loop.
#include "dialog/ui_driver.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "dialog/headless/event_loop.h"
#include "dialog/headless/headless_dialog_window.h"

namespace vostrel {

// The headless system keeps no state of its own; the event loop is the process-wide instance.
struct HeadlessWindowSystem::State {};

HeadlessWindowSystem::HeadlessWindowSystem() : state_(std::make_unique<State>()) {}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

// `done` is checked before each round, so a condition already met returns true at once; the result
// is false only when the deadline passes first.
bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  headless::EventLoop& loop = headless::EventLoop::Instance();
  const auto deadline = headless::EventLoop::Clock::now() + timeout;
  while (!done()) {
    const auto now = headless::EventLoop::Clock::now();
    if (now > deadline) return false;
    // `done` may watch other threads and processes, which post nothing: look again every few milliseconds.
    if (!loop.DispatchPending()) loop.WaitForEvents(std::min(now + std::chrono::milliseconds(5), deadline));
  }
  return true;
}

// One pass over the commands queued now plus the due timers, without waiting.
void RunPendingEvents() { headless::EventLoop::Instance().DispatchPending(); }

namespace {

// Requires a dialog whose window exists; the cast holds because this backend's CreateDialogWindow
// makes only headless windows.
headless::HeadlessDialogWindow& WindowOf(const Dialog& dialog) {
  return *static_cast<headless::HeadlessDialogWindow*>(dialog.Window());
}

// Each '&' with a character after it is dropped and that character kept, so "&&" shows '&' and
// "Save &As" shows "Save As"; a final '&' stays.
std::u16string WithoutMnemonic(std::u16string_view text) {
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

void PressKeyOnFocus(headless::HeadlessDialogWindow& window, Key key, unsigned modifiers) {
  // Ctrl matters only for Enter, and Shift only for Tab.
  switch (key) {
    case Key::kEnter:
    case Key::kKeypadEnter:
      window.PressEnter((modifiers & key_modifier::kCtrl) != 0);
      return;
    case Key::kEscape:
      window.PressEscape();
      return;
    case Key::kSpace:
      window.PressSpace();
      return;
    case Key::kTab:
      window.PressTab((modifiers & key_modifier::kShift) != 0);
      return;
  }
}

}  // namespace

void UiDriver::Click(int control_id) { WindowOf(dialog_).Click(control_id); }

void UiDriver::Focus(int control_id) { WindowOf(dialog_).FocusControl(control_id); }

void UiDriver::PressKey(int control_id, Key key, unsigned modifiers) {
  headless::HeadlessDialogWindow& window = WindowOf(dialog_);
  // If the control cannot take the focus, the key goes to whatever had it.
  window.FocusControl(control_id);
  PressKeyOnFocus(window, key, modifiers);
}

void UiDriver::PressKeyOnWindow(Key key, unsigned modifiers) {
  headless::HeadlessDialogWindow& window = WindowOf(dialog_);
  // On the window itself Enter and Escape are the dialog's, whatever has the focus.
  if (key == Key::kEnter || key == Key::kKeypadEnter) {
    window.PressEnter(false);
  } else {
    PressKeyOnFocus(window, key, modifiers);
  }
}

bool UiDriver::PressMnemonic(char letter) {
  headless::HeadlessDialogWindow& window = WindowOf(dialog_);
  // Only a shown window is the active one.
  if (!window.IsVisible()) return false;
  // The window's own result is dropped, so true only means the key reached a shown window; the
  // cast through unsigned char maps bytes above 127 to U+0080..U+00FF.
  window.PressMnemonic(static_cast<char16_t>(static_cast<unsigned char>(letter)));
  return true;
}

// TypeAtEnd appends to the current text; TypeOverAll below replaces it first.
void UiDriver::TypeAtEnd(int control_id, std::u16string_view text) { WindowOf(dialog_).Type(control_id, text, false); }

void UiDriver::TypeOverAll(int control_id, std::u16string_view text) { WindowOf(dialog_).Type(control_id, text, true); }

void UiDriver::CloseWithCloseBox() { WindowOf(dialog_).Close(); }

bool UiDriver::IsVisible() const { return WindowOf(dialog_).IsVisible(); }

std::u16string UiDriver::Caption() const { return WindowOf(dialog_).Caption(); }

std::u16string UiDriver::ShownText(int control_id) const {
  const auto* control = WindowOf(dialog_).Find(control_id);
  if (control == nullptr) return {};
  // Edit fields show their text as stored; other controls show theirs without mnemonic marks.
  return control->kind == ControlKind::kEdit ? control->text : WithoutMnemonic(control->text);
}

int UiDriver::ShownLineCount(int control_id) const {
  const auto* control = WindowOf(dialog_).Find(control_id);
  // Single-line fields, other kinds and unknown numbers count 0 lines; otherwise "a\r\nb" counts 2
  // and an empty field 1.
  if (control == nullptr || control->kind != ControlKind::kEdit || (control->styles & control_style::kMultiLine) == 0) {
    return 0;
  }
  // Every line feed ends a line, bare or after a carriage return.
  return static_cast<int>(std::count(control->text.begin(), control->text.end(), u'\n')) + 1;
}

bool UiDriver::IsEnabled(int control_id) const { return WindowOf(dialog_).IsControlEnabled(control_id); }

std::optional<std::u16string> UiDriver::AccessibleName(int control_id) const {
  const auto* control = WindowOf(dialog_).Find(control_id);
  // An empty name counts as none set.
  if (control == nullptr || control->accessible_name.empty()) return std::nullopt;
  return control->accessible_name;
}

bool UiDriver::IsDefaultButton(int control_id) const {
  // Only the template style decides, and only for push buttons.
  const auto* control = WindowOf(dialog_).Find(control_id);
  return control != nullptr && control->kind == ControlKind::kPushButton &&
         (control->styles & control_style::kDefaultButton) != 0;
}

int UiDriver::FocusedControl() const { return WindowOf(dialog_).FocusedControl(); }

PixelRect UiDriver::ClientRect() const { return WindowOf(dialog_).ClientRect(); }

PixelRect UiDriver::ControlRect(int control_id) const {
  const auto* control = WindowOf(dialog_).Find(control_id);
  // An unknown number gives an all-zero rectangle.
  return control != nullptr ? control->rect : PixelRect{};
}

bool UiDriver::UserCanResize() const { return WindowOf(dialog_).UserCanResize(); }

std::u16string UiDriver::FontFamily() const { return WindowOf(dialog_).FontFamily(); }

int UiDriver::FontPointSize() const { return WindowOf(dialog_).FontPointSize(); }

bool UiDriver::HasIcon() const { return WindowOf(dialog_).HasIcon(); }

std::uint32_t UiDriver::IconPixel(int size, int x, int y) const { return WindowOf(dialog_).IconPixel(size, x, y); }

}  // namespace vostrel
