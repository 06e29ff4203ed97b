#pragma once
// The stop event of a process: how ChildProcess::RequestStop reaches the StopRequest of the child. Console
// control events cannot be sent to one process alone and do not reach every child, so each process has
// an automatic-reset event named after its process id in the session's name space. Whoever comes first
// creates it: the parent before the child runs, or the child's StopRequest. It bypasses the test prefix:
// a process id is unique while the process runs.

#include <windows.h>

#include "platform/win32/unique_handle.h"

namespace vostrel {

namespace platform::win32 {

// Creates or opens the stop event of process `pid`, for setting and waiting; invalid on failure.
UniqueHandle CreateStopEvent(DWORD pid);

}  // namespace platform::win32

}  // namespace vostrel
