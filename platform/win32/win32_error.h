#pragma once
// The Win32 error codes of the named-object calls in the layer's vocabulary (platform/error.h).

#include <windows.h>

#include "platform/error.h"

namespace vostrel {

namespace platform::win32 {

// What `code` (a GetLastError value of an open or create by name) means to the layer's callers. An
// invalid handle there means that an object of another kind stands under the name.
Error ErrorFromCode(DWORD code);

// ErrorFromCode of the calling thread's last error, stored through `out` when the caller asked for it.
void SetLastErrorTo(Error* out);

}  // namespace platform::win32

}  // namespace vostrel
