#include "app/vostrelntester_app.h"

#include "app/vostrelntester_dlg.h"

namespace vostrel {

CVostrelntesterApp theApp;

bool CVostrelntesterApp::InitInstance() {
  CVostrelntesterDlg dlg;
  // How the dialog was closed makes no difference: the process ends either way.
  dlg.DoModal();
  return false;
}

}  // namespace vostrel
