#pragma once
// The Win32 name of a named object: its name space ("Global\" or "Local\"), then the test prefix of
// VOSTREL_OBJECT_PREFIX when one is set, then the base name. Without a prefix the name is exactly what
// other programs use, so the tools meet the real driver's objects.

#include <string>
#include <string_view>

#include "platform/error.h"

namespace vostrel {

namespace platform::win32 {

// The name to pass to the Win32 call; empty, with Error::kInvalidName, when `full_name` is invalid
// (platform/object_name.h).
std::wstring NativeObjectName(std::u16string_view full_name, Error* error = nullptr);

}  // namespace platform::win32

}  // namespace vostrel
