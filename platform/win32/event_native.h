#pragma once
// The state of an event on Windows, shared by win32/event.cpp and win32/wait.cpp: the kernel event's
// handle and its reset mode.

#include <windows.h>

#include "platform/event.h"
#include "platform/win32/unique_handle.h"

namespace vostrel::platform {

namespace win32 {

// Ends the watches that marks of the event `handle` started (win32/wait.cpp): each holds a copy of the
// handle, which would keep a named event alive after its last Event is closed.
void EndWatchesOf(HANDLE handle);

}  // namespace win32

struct Event::Native {
  Native() = default;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  ~Native() { win32::EndWatchesOf(handle.get()); }

  win32::UniqueHandle handle;
  bool manual_reset = false;
  // The handle may query the event's state (the query-state right): an opened event that another account
  // created may not grant that right.
  bool can_query = false;
};

namespace win32 {

// Reads an event's reset mode and state without changing either. False when the system does not say.
bool QueryEvent(HANDLE event, bool& manual_reset, bool& signaled);

}  // namespace win32

}  // namespace vostrel::platform
