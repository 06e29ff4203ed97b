#pragma once
// One timestamped line on standard output per thing a simulator does, written at once so that a reader
// behind a pipe sees it in time, and given up on once the simulator is asked to stop.

#include <string_view>

namespace vostrel {

// Prints "[YYYY-MM-DD hh:mm:ss.mmmZ] <program>: <message>".
void LogLine(std::string_view program, std::string_view message);

}  // namespace vostrel
