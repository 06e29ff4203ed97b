// vostrel-tester-probe (Windows): the tester as it starts (application object, main dialog, notification
// thread, companion check, first read), ending the process once its report field has painted for the
// first time (first_paint.h says what it prints). The start-up measurement compares it with
// vostrel-empty-dialog.
#include <windows.h>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/application.h"
#include "dialog/win32/win32_dialog_window.h"
#include "first_paint.h"

namespace vostrel {

namespace {

class ProbeDialog final : public CVostrelntesterDlg {
 public:
  bool OnInitDialog() override {
    const bool result = CVostrelntesterDlg::OnInitDialog();
    if (const auto* window = dynamic_cast<Win32DialogWindow*>(Window())) {
      EndAtFirstPaintOf(window->Control(IDC_USER_INFO));
    }
    return result;
  }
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
