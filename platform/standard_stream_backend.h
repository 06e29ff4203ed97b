#pragma once
// What platform/standard_stream.cpp needs of the backend (linux/ and win32/standard_stream.cpp).

#include <string>
#include <string_view>

#include "platform/standard_stream.h"

namespace vostrel::platform::backend {

// Writes all of `bytes` to the stream, blocking as long as the reader keeps it full: empty on success,
// otherwise the system's reason.
std::string WriteAllToStandardStream(StandardStream stream, std::string_view bytes);

// Runs `body(argument)` on a thread nobody waits for, which stop requests never interrupt (they belong to
// the program's own listener). False when no thread can be made.
bool StartDetachedThread(void (*body)(void*), void* argument);

}  // namespace vostrel::platform::backend
