// vostrel-empty-dialog: the baseline of the tester's start-up and idle figures, an empty Qt dialog of a
// given size.
//   vostrel-empty-dialog WIDTH HEIGHT [--first-paint] [--controls]
// Without --first-paint it shows the dialog until it is closed or terminated. With it, it ends at its first
// paint, printing "shown <ns> <peak KiB>": the monotonic time and the peak resident memory. --controls
// fills the dialog with the tester's kinds of controls and a report-sized text, in plain Qt: what any
// dialog that shows such text costs, without the tester's own code.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "empty_dialog_options.h"
#include "linux/timing.h"
#include "process_figures.h"

namespace vostrel {

namespace {

class EmptyDialog final : public QDialog {
 public:
  explicit EmptyDialog(bool exit_at_first_paint) : exit_at_first_paint_(exit_at_first_paint) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QDialog::paintEvent(event);
    if (!exit_at_first_paint_ || painted_) return;
    painted_ = true;
    // Queued: runs once the paint that is under way has been carried out and flushed.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          const long long shown = NowNs();
          std::printf("shown %lld %ld\n", shown, PeakResidentKib());
          std::fflush(stdout);
          _exit(0);
        },
        Qt::QueuedConnection);
  }

 private:
  bool exit_at_first_paint_;
  bool painted_ = false;
};

// Roughly the tester's layout: a heading, the report field with some thirty lines, the time field with its
// label, three buttons.
void AddControls(QDialog& dialog, int width, int height) {
  auto* heading = new QLabel("The following user information was collected", &dialog);
  heading->setGeometry(10, 10, width - 20, 14);
  auto* report = new QPlainTextEdit(&dialog);
  report->setGeometry(10, 30, width - 20, height * 7 / 10);
  report->setLineWrapMode(QPlainTextEdit::NoWrap);
  QString text;
  for (int i = 0; i < 30; ++i) text += QString("Field number %1: some value of the record\n").arg(i);
  report->setPlainText(text);
  auto* label = new QLabel("Information updated:", &dialog);
  label->setGeometry(10, height * 7 / 10 + 40, 120, 20);
  auto* time = new QLineEdit("05.03.2024 14:07:09:045", &dialog);
  time->setReadOnly(true);
  time->setGeometry(140, height * 7 / 10 + 40, width - 150, 20);
  const char* buttons[] = {"Start program", "&Trigger update", "Set Auth failed"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QPushButton(buttons[i], &dialog);
    button->setGeometry(10 + i * (width - 20) / 3, height - 30, (width - 20) / 3 - 6, 24);
  }
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  EmptyDialogOptions options;
  const vostrel::cmdline::CommandLine line =
      ReadEmptyDialogCommandLine(vostrel::cmdline::Arguments(argc, argv), options);
  if (const auto status = vostrel::cmdline::FinishCommandLine(line, kEmptyDialogSyntax)) return *status;
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  EmptyDialog dialog(options.first_paint);
  dialog.setWindowTitle("Empty dialog");
  dialog.setFixedSize(options.width, options.height);
  if (options.controls) AddControls(dialog, options.width, options.height);
  dialog.show();
  return dialog.exec();
}
