/*
 * Puts a dialog template on screen as a Qt widget and turns what the user does into commands for
 * DialogEvents. The constructor derives base units from the dialog font, sizes the window and its
 * controls from dialog units, and records the controls both in template order and by id. Clicks,
 * Enter, Escape, the close box, timers and posted commands all reach DialogEvents as ids. Enter is
 * caught in keyPressEvent and, for multi-line edits, in eventFilter. RunModalLoop runs a nested
 * event loop that QuitModalLoop or the destructor ends.
 */
#include "dialog/qt/qt_dialog_window.h"

#include <cstring>

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTimerEvent>

#include "dialog/dialog.h"
#include "dialog/qt/multi_line_edit.h"

namespace vostrel {

namespace {

// char16_t and QChar are both UTF-16 code units, so the data is read as QChars without conversion.
QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

// A command queued from any thread for the window's thread.
class CommandEvent final : public QEvent {
 public:
  // The type is registered once, on first use, so every CommandEvent shares one id, which event()
  // compares against.
  explicit CommandEvent(int command_id) : QEvent(Type()), command_id_(command_id) {}
  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  int command_id() const { return command_id_; }

 private:
  int command_id_;
};

// Static texts show a mnemonic like buttons do, "&&" being a literal ampersand.
QString WithoutMnemonic(std::u16string_view text) {
  // Each '&' followed by another character is dropped and that character kept. Example: "&Save"
  // gives "Save", and "A&&B" gives "A&B". A trailing '&' stays.
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return ToQString(shown);
}

// The template's font when the desktop has it, otherwise the desktop's own sans font, at the template's
// point size.
QFont DialogFont(const DialogTemplate& dialog_template) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QString family = ToQString(dialog_template.font_name);
  if (!family.isEmpty() && QFontDatabase::hasFamily(family)) font.setFamily(family);
  if (dialog_template.font_point_size > 0) font.setPointSize(dialog_template.font_point_size);
  return font;
}

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Holds a static's text with its '&' marks, so ControlText returns what was set rather than the
// label's stripped text.
constexpr const char* kTextProperty = "dialogText";

}  // namespace

QtDialogWindow::QtDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events, QWidget* parent)
    : QWidget(parent), events_(events), templates_(dialog_template.controls) {
  // CustomizeWindowHint shows only the title-bar buttons added here, and the close button appears
  // only with the system menu style.
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if ((dialog_template.styles & dialog_style::kSystemMenu) != 0) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  }
  if ((dialog_template.styles & dialog_style::kMinimizeBox) != 0) flags |= Qt::WindowMinimizeButtonHint;
  if ((dialog_template.styles & dialog_style::kMaximizeBox) != 0) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  setWindowTitle(ToQString(dialog_template.caption));

  const QFont font = DialogFont(dialog_template);
  setFont(font);
  const QFontMetrics metrics(font);
  // Passes the advance of the 52 letters and the line height, from which dialog units are
  // converted to pixels.
  base_units_ = BaseUnitsFromFont(
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
      metrics.height());

  // The client area in pixels, from the template's size in dialog units.
  const PixelRect client = DialogUnitsToPixels(0, 0, dialog_template.width, dialog_template.height, base_units_);
  if ((dialog_template.styles & dialog_style::kSizingBorder) != 0) {
    resize(client.width, client.height);
  } else {
    setFixedSize(client.width, client.height);
  }

  // Children are created in template order, which makes it the tab order as well.
  for (const ControlTemplate& control : templates_) {
    QWidget* widget = CreateControl(control);
    const PixelRect rect = DialogUnitsToPixels(control.x, control.y, control.width, control.height, base_units_);
    widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
    if ((control.styles & control_style::kDisabled) != 0) widget->setEnabled(false);
    // controls_ keeps template order for FocusFirstControl, and by_id_ serves lookups by id. A
    // control without an id is laid out but cannot be reached by id.
    controls_.push_back({&control, widget});
    if (control.id != kNoControlId) by_id_.emplace(control.id, widget);
  }

  // A dialog that was not placed otherwise appears centred over its owner, or on the screen.
  const QRect area = parent != nullptr     ? parent->window()->frameGeometry()
                     : screen() != nullptr ? screen()->availableGeometry()
                                           : QRect();
  // Places the window's top-left so that the client area's centre meets the area's centre.
  // Example: centre (960,540) with a client of 400 x 300 moves the window to (760,390).
  if (area.isValid()) move(area.center() - QPoint(client.width / 2, client.height / 2));
}

// Ending the loop lets RunModalLoop's exec return.
QtDialogWindow::~QtDialogWindow() {
  // The controls are children and go with the widget; only the loop needs ending.
  if (modal_loop_ != nullptr) modal_loop_->exit(0);
}

QWidget* QtDialogWindow::CreateControl(const ControlTemplate& control) {
  // Every widget is created with this window as parent, so Qt deletes them with it.
  const std::uint32_t styles = control.styles;
  const bool tab_stop = (styles & control_style::kTabStop) != 0;
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(ToQString(control.text), this);
      // Enter on the dialog never presses a button unless the template names it the default button; Enter
      // on a focused button presses that one (keyPressEvent).
      button->setAutoDefault(false);
      button->setDefault((styles & control_style::kDefaultButton) != 0);
      const int id = control.id;
      // The id is captured by value, and a click reaches DialogEvents as that command.
      connect(button, &QPushButton::clicked, this, [this, id] { events_.DispatchCommand(id); });
      widget = button;
      break;
    }
    case ControlKind::kEdit:
      if ((styles & control_style::kMultiLine) != 0) {
        auto* edit = new QPlainTextEdit(this);
        // Either horizontal scroll style turns wrapping off.
        const bool no_wrap = (styles & (control_style::kAutoHScroll | control_style::kHScroll)) != 0;
        edit->setLineWrapMode(no_wrap ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // A scroll bar style offers the bar; it shows only while a line is wider than the edit.
        edit->setHorizontalScrollBarPolicy((styles & control_style::kHScroll) != 0 ? Qt::ScrollBarAsNeeded
                                                                                   : Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy((styles & control_style::kVScroll) != 0 ? Qt::ScrollBarAlwaysOn
                                                                                 : Qt::ScrollBarAlwaysOff);
        edit->setReadOnly((styles & control_style::kReadOnly) != 0);
        // Tab moves between controls instead of inserting a tab character.
        edit->setTabChangesFocus(true);
        if ((styles & control_style::kBorder) == 0) edit->setFrameShape(QFrame::NoFrame);
        // Enter belongs to the dialog, not to the text.
        edit->installEventFilter(this);
        SetMultiLineEditText(*edit, control.text);
        widget = edit;
      } else {
        auto* edit = new QLineEdit(ToQString(control.text), this);
        edit->setFrame((styles & control_style::kBorder) != 0);
        if ((styles & control_style::kReadOnly) != 0) {
          edit->setReadOnly(true);
          // A read-only field looks like the dialog's face, not like an input field.
          QPalette palette = edit->palette();
          palette.setColor(QPalette::Base, palette.color(QPalette::Window));
          edit->setPalette(palette);
        }
        widget = edit;
      }
      break;
    case ControlKind::kStatic: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setText(WithoutMnemonic(control.text));
      label->setProperty(kTextProperty, ToQString(control.text));
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft |
                          ((styles & control_style::kCenterVertically) != 0 ? Qt::AlignVCenter : Qt::AlignTop));
      widget = label;
      break;
    }
  }
  // A tab stop takes focus by Tab and by click, otherwise by click only. Statics keep QLabel's own
  // policy.
  if (control.kind != ControlKind::kStatic) {
    widget->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
  }
  return widget;
}

// Returns null for an unknown id. Every caller tests for that, directly or through qobject_cast.
QWidget* QtDialogWindow::Control(int id) const {
  const auto found = by_id_.find(id);
  return found == by_id_.end() ? nullptr : found->second;
}

// Scans by_id_, matching the widget itself or any widget inside a control, such as an edit's
// viewport.
int QtDialogWindow::ControlId(const QWidget* widget) const {
  for (const auto& [id, control] : by_id_) {
    if (control == widget || control->isAncestorOf(widget)) return id;
  }
  return kNoControlId;
}

void QtDialogWindow::Show() {
  show();
  raise();
  activateWindow();
}

void QtDialogWindow::Hide() { hide(); }

// Focuses the first control in template order that has the tab stop style, is enabled and takes
// Tab focus. When none does, focus is left as it is.
void QtDialogWindow::FocusFirstControl() {
  for (const ControlSlot& control : controls_) {
    if ((control.layout->styles & control_style::kTabStop) == 0) continue;
    if (!control.widget->isEnabled() || (control.widget->focusPolicy() & Qt::TabFocus) == 0) continue;
    control.widget->setFocus(Qt::TabFocusReason);
    return;
  }
}

// modal_loop_ points at this stack loop only while exec runs, and it is cleared before the loop
// goes out of scope.
void QtDialogWindow::RunModalLoop() {
  QEventLoop loop;
  modal_loop_ = &loop;
  setWindowModality(Qt::ApplicationModal);
  if (isHidden()) Show();
  loop.exec(QEventLoop::DialogExec);
  modal_loop_ = nullptr;
}

// Does nothing when no modal loop is running.
void QtDialogWindow::QuitModalLoop() {
  if (modal_loop_ != nullptr) modal_loop_->exit(0);
}

bool QtDialogWindow::HasControl(int id) const { return Control(id) != nullptr; }

// An unknown id gives an empty string. A static returns the text stored in kTextProperty, with its
// '&' marks.
std::u16string QtDialogWindow::ControlText(int id) const {
  QWidget* widget = Control(id);
  if (auto* button = qobject_cast<QPushButton*>(widget)) return ToU16(button->text());
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return MultiLineEditText(*edit);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return ToU16(line->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return ToU16(label->property(kTextProperty).toString());
  return {};
}

void QtDialogWindow::SetControlText(int id, std::u16string_view text) {
  QWidget* widget = Control(id);
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(ToQString(text));
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    SetMultiLineEditText(*edit, text);
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setText(ToQString(text));
    // Shows the start of the text rather than its end.
    line->setCursorPosition(0);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(WithoutMnemonic(text));
    label->setProperty(kTextProperty, ToQString(text));
  }
}

void QtDialogWindow::EnableControl(int id, bool enable) {
  if (QWidget* widget = Control(id)) widget->setEnabled(enable);
}

bool QtDialogWindow::SetControlAccessibleName(int id, std::u16string_view name) {
  QWidget* widget = Control(id);
  if (widget == nullptr) return false;
  // What the accessibility bus tells screen readers, instead of a name guessed from nearby labels.
  widget->setAccessibleName(ToQString(name));
  return true;
}

bool QtDialogWindow::IsControlEnabled(int id) const {
  const QWidget* widget = Control(id);
  return widget != nullptr && widget->isEnabled();
}

// Restarting an id first kills its Qt timer and removes it from both maps, so each id has at most
// one timer. If startTimer then returns 0, the id is left with no timer at all.
bool QtDialogWindow::StartTimer(int id, int period_ms) {
  if (const auto running = qt_id_by_timer_.find(id); running != qt_id_by_timer_.end()) {
    killTimer(running->second);
    timer_by_qt_id_.erase(running->second);
    qt_id_by_timer_.erase(running);
  }
  const int qt_id = startTimer(period_ms);
  if (qt_id == 0) return false;
  timer_by_qt_id_[qt_id] = id;
  qt_id_by_timer_[id] = qt_id;
  return true;
}

// Ignores an empty icon or one whose pixels are fewer than width x height.
void QtDialogWindow::SetIcon(const Icon& icon, bool big) {
  if (icon.IsEmpty() ||
      icon.pixels.size() < static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height)) {
    return;
  }
  // Format_ARGB32 stores 0xAARRGGBB words, so each row is copied into its scanline unchanged.
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  for (int y = 0; y < icon.height; ++y) {
    std::memcpy(image.scanLine(y),
                icon.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(icon.width),
                static_cast<std::size_t>(icon.width) * sizeof(std::uint32_t));
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  // A big icon drawn small is doubled without smoothing, so that it stays crisp.
  if (big && icon.width < 32)
    pixmap = pixmap.scaled(icon.width * 2, icon.height * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
  (big ? big_icon_ : small_icon_) = pixmap;
  // The window icon is rebuilt from both stored pixmaps, so setting one keeps the other.
  QIcon window_icon;
  if (!small_icon_.isNull()) window_icon.addPixmap(small_icon_);
  if (!big_icon_.isNull()) window_icon.addPixmap(big_icon_);
  setWindowIcon(window_icon);
}

// postEvent may be called from any thread. Qt owns the event and delivers it on this window's
// thread, where event() dispatches it.
void QtDialogWindow::PostCommand(int command_id) { QCoreApplication::postEvent(this, new CommandEvent(command_id)); }

bool QtDialogWindow::event(QEvent* event) {
  if (event->type() == CommandEvent::Type()) {
    events_.DispatchPostedCommand(static_cast<CommandEvent*>(event)->command_id());
    return true;
  }
  return QWidget::event(event);
}

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
  // Enter presses a focused, enabled push button, and otherwise sends the OK command. Multi-line
  // edits never pass Enter here, because eventFilter consumes it.
  if (IsEnterKey(event->key())) {
    // A focused push button passes Enter on (it is no default button): Enter presses it, as on Windows.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button != nullptr && button->isEnabled()) {
      button->click();
      event->accept();
      return;
    }
    events_.DispatchCommand(kIdOk);
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    events_.DispatchCommand(kIdCancel);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
  // The close box is the cancel command; the dialog decides whether it ends.
  event->ignore();
  events_.DispatchCommand(kIdCancel);
}

void QtDialogWindow::timerEvent(QTimerEvent* event) {
  const auto found = timer_by_qt_id_.find(event->timerId());
  // Timers not started through StartTimer go to QWidget.
  if (found == timer_by_qt_id_.end()) {
    QWidget::timerEvent(event);
    return;
  }
  events_.DispatchTimer(found->second);
}

// Returning true keeps Enter from the edit. Ctrl+Enter inserts a paragraph, which
// MultiLineEditText reads as CR LF, but in a read-only field it sends OK like a plain Enter.
bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QPlainTextEdit*>(watched);
  if (edit != nullptr && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnterKey(key->key())) {
      if ((key->modifiers() & Qt::ControlModifier) != 0 && !edit->isReadOnly()) {
        // Ctrl+Enter starts a new line in the field, as in the edit fields of other dialog systems.
        edit->textCursor().insertBlock();
      } else {
        events_.DispatchCommand(kIdOk);
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events,
                                                 DialogWindow* parent) {
  // Returns null when no QApplication exists. A parent that is not a QtDialogWindow gives a
  // top-level window centred on the screen.
  if (QApplication::instance() == nullptr) return nullptr;
  auto* parent_widget = dynamic_cast<QtDialogWindow*>(parent);
  return std::make_unique<QtDialogWindow>(dialog_template, events, parent_widget);
}

}  // namespace vostrel
