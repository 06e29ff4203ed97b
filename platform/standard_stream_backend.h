#pragma once
// What platform/standard_stream.cpp needs of the backend (linux/ and win32/standard_stream.cpp).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/standard_stream.h"

namespace vostrel::platform::backend {

// Writes some of `bytes` (not empty) to the stream, blocking as long as the reader keeps it full: how many
// were written, or 0 with the system's reason in `error`.
std::size_t WriteToStandardStream(StandardStream stream, std::string_view bytes, std::string& error);

// Writes what the stream takes at once, without waiting for a reader: how many bytes (a file, the null
// device, a pipe with room). 0 when it would wait, cannot tell or failed; WriteToStandardStream then
// waits, or tells why.
std::size_t WriteWithoutWaiting(StandardStream stream, std::string_view bytes);

// Runs `body(argument)` on a thread nobody waits for, which stop requests never interrupt (they belong to
// the program's own listener). False when no thread can be made.
bool StartDetachedThread(void (*body)(void*), void* argument);

}  // namespace vostrel::platform::backend
