#pragma once
// Small facts of the running system that portable code needs: its process id, whether its output is a
// terminal, the calendar time in UTC, random bytes, the environment.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace vostrel::platform {

int CurrentProcessId();

// True when standard output (or standard error) is a terminal or console, not a file or a pipe.
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// The system's line end for text: "\n", or "\r\n" on Windows.
std::string_view SystemLineEnd();

// Fills `size` bytes at `out` from the operating system's random source. False when it cannot.
bool FillRandomBytes(void* out, std::size_t size);

// Makes standard output and standard error pass bytes as the program writes them, as on Linux: Windows'
// C runtime writes "\r\n" for "\n" in its text mode, which turns a text that has its own "\r\n" into
// "\r\r\n". The tools call it before their first write, so that they write the same bytes on both systems.
// A stream that is not open is left as it is.
void UntranslatedStandardStreams();

// Sets (or, with `value` null, removes) a variable of this process's environment. False on failure.
bool SetEnvironmentValue(const char* name, const char* value);

}  // namespace vostrel::platform
