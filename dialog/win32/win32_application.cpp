// The application object on Win32: the common controls, then the program's start-up hook and, if it asks
// for one, the application's message loop.
#include <windows.h>
#include <commctrl.h>

#include "dialog/application.h"
#include "dialog/win32/message_loop.h"

namespace vostrel {

int RunApplication(Application& app, const char* /*program_path*/) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);
  if (!app.InitInstance()) return 0;
  return RunApplicationLoop();
}

}  // namespace vostrel
