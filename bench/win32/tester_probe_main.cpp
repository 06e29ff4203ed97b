// vostrel-tester-probe (Windows): the tester as it starts (application object, main dialog, notification
// thread, companion check, first read), ending the process once its report field has painted for the
// first time (first_paint.h says what it prints). The start-up measurement compares it with
// vostrel-empty-dialog.
#include <windows.h>
#include <commctrl.h>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/application.h"
#include "dialog/win32/win32_dialog_window.h"
#include "first_paint.h"

namespace vostrel {

namespace {

// The report field's own window procedure runs first: the paint is done when it returns.
LRESULT CALLBACK ReportFieldProc(HWND field, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR /*id*/,
                                 DWORD_PTR /*data*/) {
  const LRESULT result = DefSubclassProc(field, message, wparam, lparam);
  if (message == WM_PAINT) ReportFirstPaintAndExit(GetParent(field));
  return result;
}

class ProbeDialog final : public CVostrelntesterDlg {
 public:
  bool OnInitDialog() override {
    const bool result = CVostrelntesterDlg::OnInitDialog();
    if (const auto* window = dynamic_cast<Win32DialogWindow*>(Window())) {
      SetWindowSubclass(window->Control(IDC_USER_INFO), ReportFieldProc, 1, 0);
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
