#pragma once
// Small facts of the running system that portable code needs: its process id, whether its output is a
// terminal, the calendar time in UTC, random bytes, the environment.

#include <cstddef>
#include <ctime>
#include <string>

namespace platform {

int CurrentProcessId();

// True when standard output (or standard error) is a terminal or console, not a file or a pipe.
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// `seconds` since the epoch as a UTC calendar time. False when it cannot be represented.
bool UtcCalendarTime(std::time_t seconds, std::tm& utc);

// Fills `size` bytes at `out` from the operating system's random source. False when it cannot.
bool FillRandomBytes(void* out, std::size_t size);

// Sets (or, with `value` null, removes) a variable of this process's environment. False on failure.
bool SetEnvironmentValue(const char* name, const char* value);

}  // namespace platform
