// The UI driver on Qt Widgets: QTest's synthetic input sent to the dialog's widgets, on the offscreen
// platform.
#include "dialog/ui_driver.h"

#include <cstdlib>

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "dialog/qt/multi_line_edit.h"
#include "dialog/qt/qt_dialog_window.h"

namespace vostrel {

// The State lives on the heap so that argc and argv keep their addresses for as long as the
// QApplication exists. `app` is declared last, so it is destroyed before the storage it points
// into.
struct HeadlessWindowSystem::State {
  // QApplication keeps argc and argv for its life.
  int argc = 1;
  // argv[0] points into this buffer and argv ends with a null entry, as a program's own arguments
  // do.
  char program[16] = "vostrel-driven";
  char* argv[2] = {program, nullptr};
  std::unique_ptr<QApplication> app;
};

// The variable must be set before the QApplication is constructed, because Qt picks its platform
// plugin then. The overwrite flag 1 replaces any value already in the environment.
HeadlessWindowSystem::HeadlessWindowSystem() : state_(std::make_unique<State>()) {
  // Always offscreen: what is driven must not depend on (or pop up on) a real display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  state_->app = std::make_unique<QApplication>(state_->argc, state_->argv);
}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

// `done` is checked before the deadline, so a condition that already holds returns true even with
// a zero timeout. With a zero timeout and `done` false, the first deadline check already fails and
// the call returns false.
bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Wakes the wait for events below when none comes, so that `done` is seen soon also then; waiting
  // instead of spinning leaves the processor to the threads and processes that `done` watches.
  QTimer wake;
  // No slot is connected: the timer's event every 5 ms only ends the WaitForMoreEvents wait in
  // processEvents, so the loop reaches `done` again.
  wake.start(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Posted events are delivered first, so a command posted just before this call is handled in it;
// processEvents then handles what is waiting without blocking.
void RunPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

namespace {

// The cast takes the dialog's window to be a QtDialogWindow, and it must not be null, as the
// driver's precondition requires.
QtDialogWindow& WindowOf(const Dialog& dialog) { return *static_cast<QtDialogWindow*>(dialog.Window()); }

QString ToQString(std::u16string_view text) {
  // QChar and char16_t are both 16-bit code units, so the view's data is used as is. The size is
  // passed explicitly, so no terminator is needed and embedded zeros are kept.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Each '&' is dropped and the character after it kept unchanged: "&Open" gives "Open" and "a&&b"
// gives "a&b". A lone '&' at the end is kept, since no character follows it.
std::u16string WithoutMnemonic(const QString& text) {
  std::u16string shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i].unicode();
  }
  return shown;
}

Qt::Key QtKey(Key key) {
  switch (key) {
    case Key::kEnter:
      // Enter on the main keyboard is Qt's Return key; Qt's Enter is the one on the keypad.
      return Qt::Key_Return;
    case Key::kKeypadEnter:
      return Qt::Key_Enter;
    case Key::kEscape:
      return Qt::Key_Escape;
    case Key::kSpace:
      return Qt::Key_Space;
    case Key::kTab:
      return Qt::Key_Tab;
  }
  // Reached only for a value outside the enumerators.
  return Qt::Key_unknown;
}

Qt::KeyboardModifiers QtModifiers(unsigned modifiers) {
  // Each driver bit maps to one Qt modifier; any other bits are ignored.
  Qt::KeyboardModifiers result = Qt::NoModifier;
  if ((modifiers & key_modifier::kShift) != 0) result |= Qt::ShiftModifier;
  if ((modifiers & key_modifier::kCtrl) != 0) result |= Qt::ControlModifier;
  if ((modifiers & key_modifier::kAlt) != 0) result |= Qt::AltModifier;
  return result;
}

// Gives the control the focus, with the caret behind the last character of an edit field.
QWidget* FocusControl(QtDialogWindow& window, int control_id) {
  QWidget* widget = window.Control(control_id);
  if (widget == nullptr) return nullptr;
  // The focus comes with a mouse reason, as after the click the driver's header compares it to.
  widget->setFocus(Qt::MouseFocusReason);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) edit->moveCursor(QTextCursor::End);
  // The argument false moves the caret to the end without extending a selection.
  if (auto* line = qobject_cast<QLineEdit*>(widget)) line->end(false);
  return widget;
}

}  // namespace

void UiDriver::Click(int control_id) {
  // An unknown id does nothing. QTest clicks at the widget's centre by default.
  if (QWidget* widget = WindowOf(dialog_).Control(control_id)) QTest::mouseClick(widget, Qt::LeftButton);
}

void UiDriver::Focus(int control_id) { FocusControl(WindowOf(dialog_), control_id); }

void UiDriver::PressKey(int control_id, Key key, unsigned modifiers) {
  if (QWidget* widget = FocusControl(WindowOf(dialog_), control_id)) {
    // The key is sent to the widget that was just focused, so it reaches the control even when
    // another one had the focus.
    QTest::keyClick(widget, QtKey(key), QtModifiers(modifiers));
  }
}

void UiDriver::PressKeyOnWindow(Key key, unsigned modifiers) {
  QTest::keyClick(&WindowOf(dialog_), QtKey(key), QtModifiers(modifiers));
}

bool UiDriver::PressMnemonic(char letter) {
  QtDialogWindow& window = WindowOf(dialog_);
  // Shortcuts go to the active window only.
  if (!QTest::qWaitForWindowActive(&window, 30000)) return false;
  // Lower-case letters become upper case, because Qt::Key_A through Key_Z run consecutively like
  // 'A' through 'Z'. For example, 'm' becomes 'M', and Key_A + 12 gives Key_M.
  const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  QTest::keyClick(&window, static_cast<Qt::Key>(Qt::Key_A + (upper - 'A')), Qt::AltModifier);
  return true;
}

void UiDriver::TypeAtEnd(int control_id, std::u16string_view text) {
  // keyClicks sends one key press and release per character, so the field sees typing rather than
  // a set text.
  if (QWidget* widget = FocusControl(WindowOf(dialog_), control_id)) QTest::keyClicks(widget, ToQString(text));
}

void UiDriver::TypeOverAll(int control_id, std::u16string_view text) {
  QWidget* widget = FocusControl(WindowOf(dialog_), control_id);
  // Selecting everything first makes the first typed character replace the old text. With empty
  // `text`, nothing is typed and the old text stays, selected.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) edit->selectAll();
  if (auto* line = qobject_cast<QLineEdit*>(widget)) line->selectAll();
  if (widget != nullptr) QTest::keyClicks(widget, ToQString(text));
}

// close() delivers a close event to the window's closeEvent, as the close box does.
void UiDriver::CloseWithCloseBox() { WindowOf(dialog_).close(); }

bool UiDriver::IsVisible() const { return WindowOf(dialog_).isVisible(); }

std::u16string UiDriver::Caption() const { return WindowOf(dialog_).windowTitle().toStdU16String(); }

std::u16string UiDriver::ShownText(int control_id) const {
  QWidget* widget = WindowOf(dialog_).Control(control_id);
  if (auto* button = qobject_cast<QPushButton*>(widget)) return WithoutMnemonic(button->text());
  // A label's text is returned as stored. A null widget or a widget of another kind gives an empty
  // string, since qobject_cast returns null for either.
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdU16String();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return MultiLineEditText(*edit);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text().toStdU16String();
  return {};
}

int UiDriver::ShownLineCount(int control_id) const {
  auto* edit = qobject_cast<QPlainTextEdit*>(WindowOf(dialog_).Control(control_id));
  if (edit == nullptr) return 0;
  // A paragraph shows a line of its own for each line separator in it.
  int lines = 0;
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
    lines += static_cast<int>(block.text().count(QChar::LineSeparator)) + 1;
  }
  return lines;
}

std::optional<std::u16string> UiDriver::AccessibleName(int control_id) const {
  QWidget* widget = WindowOf(dialog_).Control(control_id);
  // A null widget, or one that Qt gives no accessibility interface, yields no name.
  QAccessibleInterface* accessible = widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
  if (accessible == nullptr) return std::nullopt;
  return accessible->text(QAccessible::Name).toStdU16String();
}

bool UiDriver::IsEnabled(int control_id) const {
  const QWidget* widget = WindowOf(dialog_).Control(control_id);
  return widget != nullptr && widget->isEnabled();
}

bool UiDriver::IsDefaultButton(int control_id) const {
  // An auto-default button becomes the default one while it has the focus.
  auto* button = qobject_cast<QPushButton*>(WindowOf(dialog_).Control(control_id));
  // A button counts when it may become the default, whether or not it has the focus now.
  return button != nullptr && (button->isDefault() || button->autoDefault());
}

int UiDriver::FocusedControl() const {
  const QtDialogWindow& window = WindowOf(dialog_);
  // focusWidget() may be null or a child inside a control; ControlId maps both cases, giving
  // kNoControlId when the widget belongs to no control.
  return window.ControlId(window.focusWidget());
}

PixelRect UiDriver::ClientRect() const {
  const QtDialogWindow& window = WindowOf(dialog_);
  // A widget's size excludes the window frame, so it is the client area.
  return {0, 0, window.width(), window.height()};
}

PixelRect UiDriver::ControlRect(int control_id) const {
  const QWidget* widget = WindowOf(dialog_).Control(control_id);
  if (widget == nullptr) return {};
  // geometry() is relative to the parent widget. An unknown id gives an all-zero rectangle.
  const QRect rect = widget->geometry();
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

bool UiDriver::UserCanResize() const {
  const QtDialogWindow& window = WindowOf(dialog_);
  // A fixed-size window has equal minimum and maximum sizes, so the user can resize it only when
  // they differ.
  return window.minimumSize() != window.maximumSize();
}

// QFontInfo reports the font actually matched on this system, which can differ from the family
// that was requested.
std::u16string UiDriver::FontFamily() const { return QFontInfo(WindowOf(dialog_).font()).family().toStdU16String(); }

int UiDriver::FontPointSize() const { return QFontInfo(WindowOf(dialog_).font()).pointSize(); }

bool UiDriver::HasIcon() const { return !WindowOf(dialog_).windowIcon().isNull(); }

std::uint32_t UiDriver::IconPixel(int size, int x, int y) const {
  const QIcon icon = WindowOf(dialog_).windowIcon();
  if (icon.isNull()) return 0;
  // The icon may yield a pixmap smaller than `size`. valid() turns coordinates outside the image
  // into 0 instead of reading them, and pixel() returns 0xAARRGGBB.
  const QImage image = icon.pixmap(size, size).toImage();
  return image.valid(x, y) ? image.pixel(x, y) : 0;
}

}  // namespace vostrel
