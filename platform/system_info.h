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

// Writes the UTF-8 text `utf8` to standard output (standard error) and flushes it. Where that stream is a
// console on Windows, as UTF-16 through the console's wide call, so that it shows every character whatever
// the console's code page; to files and pipes (and everywhere on Linux) the bytes as they are. False when
// the write failed.
bool WriteStandardOutput(std::string_view utf8);
bool WriteStandardError(std::string_view utf8);

// Sets (or, with `value` null, removes) a variable of this process's environment. False on failure.
bool SetEnvironmentValue(const char* name, const char* value);

}  // namespace vostrel::platform
