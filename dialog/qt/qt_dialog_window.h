#pragma once
// The dialog window on Qt Widgets: a fixed-size top-level widget with one child widget per control.

#include <map>
#include <vector>

#include <QEventLoop>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include "dialog/dialog_units.h"
#include "dialog/dialog_window.h"

class QPlainTextEdit;

namespace vostrel {
class QtDialogWindow final : public QWidget, public DialogWindow {
 public:
  QtDialogWindow(const DialogTemplate& dialog_template, DialogEvents& events, QWidget* parent);
  ~QtDialogWindow() override;

  // The widget of control `id`; null when there is none. For tests and backend-specific use.
  QWidget* Control(int id) const;
  // The number of the control whose widget is `widget` or holds it; kNoControlId for any other widget.
  int ControlId(const QWidget* widget) const;
  BaseUnits DialogBaseUnits() const { return base_units_; }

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

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ControlSlot {
    const ControlTemplate* layout;
    QWidget* widget;
  };

  QWidget* CreateControl(const ControlTemplate& control);

  DialogEvents& events_;
  BaseUnits base_units_;
  std::vector<ControlTemplate> templates_;
  std::vector<ControlSlot> controls_;  // template order
  std::map<int, QWidget*> by_id_;
  std::map<int, int> timer_by_qt_id_;
  std::map<int, int> qt_id_by_timer_;
  QEventLoop* modal_loop_ = nullptr;
  QPixmap small_icon_;
  QPixmap big_icon_;
};

}  // namespace vostrel
