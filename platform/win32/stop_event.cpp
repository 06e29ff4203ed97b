/*
 * Creates or opens the auto-reset event named after a process id in the session's local name
 * space, asking only for setting and waiting access.
 */
#include "platform/win32/stop_event.h"

#include <string>

#include "platform/win32/owner_only_security.h"

namespace vostrel {

namespace platform::win32 {

UniqueHandle CreateStopEvent(DWORD pid) {
  const std::wstring name = L"Local\\vostrel-stop-" + std::to_wstring(pid);
  OwnerOnlySecurity security(EVENT_ALL_ACCESS);
  return UniqueHandle(CreateEventExW(security.attributes(), name.c_str(), 0, EVENT_MODIFY_STATE | SYNCHRONIZE));
}

}  // namespace platform::win32

}  // namespace vostrel
