// vostrel-tester-probe: the tester as it starts (application object, main dialog, notification thread,
// companion check, first read), ending the process at the first paint of its report field. It prints
// "shown <ns> <peak KiB> <width> <height>": the monotonic time of that paint, the peak resident memory so
// far, and the window's size in pixels.
// The start-up measurement compares it with vostrel-empty-dialog.
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QPlainTextEdit>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/application.h"
#include "dialog/qt/qt_dialog_window.h"
#include "linux/timing.h"
#include "process_figures.h"

namespace vostrel {

namespace {

class ProbeDialog final : public CVostrelntesterDlg, public QObject {
 public:
  bool OnInitDialog() override {
    const bool result = CVostrelntesterDlg::OnInitDialog();
    window_ = dynamic_cast<QtDialogWindow*>(Window());
    if (auto* edit = window_ != nullptr ? qobject_cast<QPlainTextEdit*>(window_->Control(IDC_USER_INFO)) : nullptr) {
      edit->viewport()->installEventFilter(this);
    }
    return result;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      // Queued: runs once the paint that is under way has been carried out and flushed.
      QMetaObject::invokeMethod(
          qApp,
          [this] {
            const long long shown = NowNs();
            std::printf("shown %lld %ld %d %d\n", shown, PeakResidentKib(), window_->width(), window_->height());
            std::fflush(stdout);
            _exit(0);
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QtDialogWindow* window_ = nullptr;
  bool painted_ = false;
};

class ProbeApp final : public Application {
 public:
  bool InitInstance() override {
    ProbeDialog dialog;
    dialog.DoModal();
    return false;
  }
};

}  // namespace

}  // namespace vostrel

int main(int /*argc*/, char** argv) {
  using namespace vostrel;
  ProbeApp app;
  return RunApplication(app, argv[0]);
}
