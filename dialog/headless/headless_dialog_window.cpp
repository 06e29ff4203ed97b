/*
 * Keeps a test window's controls, focus, timers and icons as plain data, with pixel rectangles
 * from made-up font metrics. The UI driver's input methods change that state or dispatch commands
 * to the DialogEvents, and the event loop delivers posted commands and due timers through
 * DeliverPostedCommand and DeliverDueTimers. The window registers with the loop in its constructor
 * and unregisters in its destructor, which also ends a running modal loop. Multi-line edit text is
 * normalised on every write, so a CR is always followed by LF.
 */
#include "dialog/headless/headless_dialog_window.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "dialog/headless/event_loop.h"

namespace vostrel::headless {

namespace {

bool IsMultiLineEdit(const HeadlessDialogWindow::Control& control) {
  return control.kind == ControlKind::kEdit && (control.styles & control_style::kMultiLine) != 0;
}

// A multi-line field keeps the dialog's convention: CR LF between lines, a bare LF as it is, and a lone CR
// breaks the line like CR LF and reads back as such.
std::u16string MultiLineText(std::u16string_view text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      // A CR already followed by LF is consumed together with it, so "a\r\nb" and "a\rb" both
      // become "a\r\nb".
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      kept += u"\r\n";
    } else {
      kept += text[i];
    }
  }
  return kept;
}

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The letter after the single '&' of a text ("&&" is a literal ampersand); 0 when there is none.
char16_t MnemonicOf(std::u16string_view text) {
  // The loop stops one character before the end, so a trailing '&' marks nothing; "&&&E" skips the
  // pair and yields 'e'.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return LowerAscii(text[i + 1]);
    ++i;
  }
  return 0;
}

}  // namespace

BaseUnits HeadlessBaseUnits(int point_size) {
  // At 8 points the width is 6 and the alphabet 312 pixels, giving base x 6; the height is
  // round(10.67) + 2 = 13.
  const int character_width = MulDivRounded(point_size, 3, 4);
  return BaseUnitsFromFont(character_width * 52, MulDivRounded(point_size, 4, 3) + 2);
}

// A point size of zero or less falls back to 8; the client rect starts at 0, 0, and the controls
// keep template order, which FocusFirstControl and MoveFocus treat as tab order.
HeadlessDialogWindow::HeadlessDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events)
    : events_(events),
      caption_(dialog_template.caption),
      font_family_(dialog_template.font_name),
      font_point_size_(dialog_template.font_point_size > 0 ? dialog_template.font_point_size : 8),
      resizable_((dialog_template.styles & dialog_style::kSizingBorder) != 0) {
  const BaseUnits base = HeadlessBaseUnits(font_point_size_);
  client_ = DialogUnitsToPixels(0, 0, dialog_template.width, dialog_template.height, base);
  for (const ControlTemplate& control : dialog_template.controls) {
    std::u16string text = control.text;
    Control added{control.id,
                  control.kind,
                  control.styles,
                  std::move(text),
                  (control.styles & control_style::kDisabled) == 0,
                  DialogUnitsToPixels(control.x, control.y, control.width, control.height, base)};
    if (IsMultiLineEdit(added)) added.text = MultiLineText(added.text);
    controls_.push_back(std::move(added));
  }
  // Registration comes last, so posts and timer dispatch can only reach the window once its
  // controls exist.
  EventLoop::Instance().Register(*this);
}

HeadlessDialogWindow::~HeadlessDialogWindow() {
  // Unregistering drops this window's queued commands; the flags then tell a RunModalLoop still on
  // the stack to return without touching the destroyed window.
  EventLoop::Instance().Unregister(*this);
  if (modal_loop_ != nullptr) {
    modal_loop_->quit = true;
    modal_loop_->window_destroyed = true;
  }
}

const HeadlessDialogWindow::Control* HeadlessDialogWindow::Find(int id) const {
  if (id == kNoControlId) return nullptr;
  const auto found = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return c.id == id; });
  return found == controls_.end() ? nullptr : &*found;
}

HeadlessDialogWindow::Control* HeadlessDialogWindow::MutableControl(int id) {
  return const_cast<Control*>(static_cast<const HeadlessDialogWindow&>(*this).Find(id));
}

bool HeadlessDialogWindow::TakesFocus(const Control& control) const {
  return control.kind != ControlKind::kStatic && control.enabled && (control.styles & control_style::kTabStop) != 0;
}

void HeadlessDialogWindow::FocusFirstControl() {
  const auto first = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return TakesFocus(c); });
  if (first != controls_.end()) focused_ = static_cast<int>(first - controls_.begin());
}

void HeadlessDialogWindow::MoveFocus(bool backwards) {
  const int count = static_cast<int>(controls_.size());
  for (int step = 1; step <= count; ++step) {
    // With nothing focused, forward starts before index 0 and backwards wraps to the last control.
    const int start = focused_ < 0 ? (backwards ? 0 : -1) : focused_;
    // The double modulo keeps negative sums in range: with 3 controls, index 2 forward gives (3 %
    // 3 + 3) % 3 = 0, and start 0 backwards gives 2.
    const int index = ((start + (backwards ? -step : step)) % count + count) % count;
    if (TakesFocus(controls_[static_cast<std::size_t>(index)])) {
      focused_ = index;
      return;
    }
  }
  // No control takes the focus, which includes the case of no controls at all, so nothing is
  // focused.
  focused_ = -1;
}

int HeadlessDialogWindow::FocusedControl() const {
  return focused_ < 0 ? kNoControlId : controls_[static_cast<std::size_t>(focused_)].id;
}

void HeadlessDialogWindow::RunModalLoop() {
  ModalLoop loop;
  // The loop's flags live in this stack frame; QuitModalLoop and the destructor reach them through
  // modal_loop_.
  modal_loop_ = &loop;
  visible_ = true;
  EventLoop& events = EventLoop::Instance();
  while (!loop.quit) {
    if (!events.DispatchPending() && !loop.quit) {
      // The one-second cap only bounds each wait; a quit set by a handler is seen right after that
      // dispatch.
      events.WaitForEvents(EventLoop::Clock::now() + std::chrono::seconds(1));
    }
  }
  // A handler may have destroyed the window while its loop ran.
  if (!loop.window_destroyed) modal_loop_ = nullptr;
}

void HeadlessDialogWindow::QuitModalLoop() {
  if (modal_loop_ != nullptr) modal_loop_->quit = true;
}

std::u16string HeadlessDialogWindow::ControlText(int id) const {
  const Control* control = Find(id);
  return control != nullptr ? control->text : std::u16string();
}

void HeadlessDialogWindow::SetControlText(int id, std::u16string_view text) {
  Control* control = MutableControl(id);
  if (control == nullptr) return;
  control->text = IsMultiLineEdit(*control) ? MultiLineText(text) : std::u16string(text);
}

void HeadlessDialogWindow::EnableControl(int id, bool enable) {
  Control* control = MutableControl(id);
  if (control == nullptr) return;
  control->enabled = enable;
  // A control that loses the focus with its use hands it on, as in the other window systems.
  if (!enable && FocusedControl() == id) MoveFocus(false);
}

bool HeadlessDialogWindow::IsControlEnabled(int id) const {
  const Control* control = Find(id);
  return control != nullptr && control->enabled;
}

bool HeadlessDialogWindow::SetControlAccessibleName(int id, std::u16string_view name) {
  Control* control = MutableControl(id);
  if (control == nullptr) return false;
  control->accessible_name = name;
  return true;
}

bool HeadlessDialogWindow::StartTimer(int id, int period_ms) {
  // A zero or negative period is refused and leaves any running timer with this number as it was.
  if (period_ms <= 0) return false;
  const std::chrono::milliseconds period(period_ms);
  // Reusing a number restarts that timer: its first tick comes a full period from now.
  timers_[id] = {period, std::chrono::steady_clock::now() + period};
  return true;
}

// Ticks are collected and rescheduled first, then dispatched in ascending timer number.
bool HeadlessDialogWindow::DeliverDueTimers(std::chrono::steady_clock::time_point now) {
  std::vector<int> due;
  for (auto& [id, timer] : timers_) {
    if (timer.due > now) continue;
    due.push_back(id);
    // A tick missed while the loop was busy is not made up: the next one comes a period from now.
    timer.due = now + timer.period;
  }
  EventLoop& loop = EventLoop::Instance();
  for (const int id : due) {
    // A handler may destroy the window.
    if (!loop.IsRegistered(*this)) return true;
    events_.DispatchTimer(id);
  }
  return !due.empty();
}

std::chrono::steady_clock::time_point HeadlessDialogWindow::NextTimerDue(
    std::chrono::steady_clock::time_point limit) const {
  for (const auto& [id, timer] : timers_) limit = std::min(limit, timer.due);
  return limit;
}

void HeadlessDialogWindow::SetIcon(const Icon& icon, bool big) {
  // An empty icon, or one with fewer pixels than width times height, is ignored and the previous
  // icon stays.
  if (icon.IsEmpty() ||
      icon.pixels.size() < static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
    return;
  }
  (big ? big_icon_ : small_icon_) = icon;
}

std::uint32_t HeadlessDialogWindow::IconPixel(int size, int x, int y) const {
  // The icon of the size asked for, else the bigger one, scaled without smoothing.
  const Icon* icon = !small_icon_.IsEmpty() && small_icon_.width == size ? &small_icon_ : &big_icon_;
  // With no big icon, the small one is used at any size.
  if (icon->IsEmpty()) icon = &small_icon_;
  if (icon->IsEmpty() || size <= 0 || x < 0 || y < 0 || x >= size || y >= size) return 0;
  // Nearest-pixel mapping: a 16-pixel icon drawn at 32 maps x = 31 to round(15.5) = 16, which the
  // clamp below turns into column 15.
  const auto column = static_cast<std::size_t>(MulDivRounded(x, icon->width, size));
  const auto row = static_cast<std::size_t>(MulDivRounded(y, icon->height, size));
  const auto width = static_cast<std::size_t>(icon->width);
  return icon->pixels[std::min(row, static_cast<std::size_t>(icon->height) - 1) * width + std::min(column, width - 1)];
}

void HeadlessDialogWindow::PostCommand(int command_id) { EventLoop::Instance().Post(*this, command_id); }

void HeadlessDialogWindow::FocusControl(int id) {
  const auto found = std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return c.id == id; });
  // Unlike Tab, this needs no tab-stop style: any enabled button or edit field can be focused, and
  // anything else leaves the focus unchanged.
  if (found == controls_.end() || found->kind == ControlKind::kStatic || !found->enabled) return;
  focused_ = static_cast<int>(found - controls_.begin());
}

void HeadlessDialogWindow::Click(int id) {
  const Control* control = Find(id);
  // A disabled or unknown control swallows the click; an edit field is only focused, while a push
  // button also sends its number.
  if (control == nullptr || !control->enabled) return;
  FocusControl(id);
  if (control->kind == ControlKind::kPushButton) events_.DispatchCommand(id);
}

void HeadlessDialogWindow::PressEnter(bool ctrl) {
  if (focused_ >= 0) {
    Control& control = controls_[static_cast<std::size_t>(focused_)];
    // Ctrl+Enter starts a new line in a multi-line field that can be written to; Enter belongs to the dialog.
    if (ctrl && IsMultiLineEdit(control) && (control.styles & control_style::kReadOnly) == 0) {
      control.text += u"\r\n";
      return;
    }
    // A focused push button is pressed by Enter, as a click would (no button is the default one).
    if (!ctrl && control.kind == ControlKind::kPushButton && control.enabled) {
      events_.DispatchCommand(control.id);
      return;
    }
  }
  // Also reached with nothing focused, on Ctrl+Enter over a button, and on a read-only multi-line
  // field.
  events_.DispatchCommand(kIdOk);
}

void HeadlessDialogWindow::PressSpace() {
  if (focused_ < 0) return;
  const Control& control = controls_[static_cast<std::size_t>(focused_)];
  if (control.kind == ControlKind::kPushButton) {
    events_.DispatchCommand(control.id);
  } else {
    // Type ignores this unless the focus is on an enabled, writable edit field.
    Type(control.id, u" ", false);
  }
}

void HeadlessDialogWindow::PressTab(bool backwards) { MoveFocus(backwards); }

bool HeadlessDialogWindow::PressMnemonic(char16_t letter) {
  const char16_t wanted = LowerAscii(letter);
  for (const Control& control : controls_) {
    // The first enabled button in tab order with the letter wins; only ASCII letters are
    // lowercased, so the case of key and mark does not matter for them.
    if (control.kind != ControlKind::kPushButton || !control.enabled || MnemonicOf(control.text) != wanted) continue;
    const int id = control.id;
    FocusControl(id);
    events_.DispatchCommand(id);
    return true;
  }
  return false;
}

void HeadlessDialogWindow::Type(int id, std::u16string_view text, bool over_all) {
  Control* control = MutableControl(id);
  // Only an enabled edit field takes typing; a read-only one is still focused below before the
  // text is refused.
  if (control == nullptr || control->kind != ControlKind::kEdit || !control->enabled) return;
  FocusControl(id);
  if ((control->styles & control_style::kReadOnly) != 0) return;
  if (over_all) control->text.clear();
  control->text += text;
  // Normalising the whole text again turns a CR typed earlier into CR LF, so a later LF adds
  // another line.
  if (IsMultiLineEdit(*control)) control->text = MultiLineText(control->text);
}

}  // namespace vostrel::headless

namespace vostrel {

std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events,
                                                 DialogWindow* /*parent*/) {
  return std::make_unique<headless::HeadlessDialogWindow>(dialog_template, events);
}

}  // namespace vostrel
