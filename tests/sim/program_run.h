#pragma once
// Runs the simulators and the reader as real processes for the tests.

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace vostrel {

// Output of a program run to its end.
struct ProgramRun {
  int status = -1;
  std::string output;
};

// Standard error with standard output, for the tests of messages.
inline constexpr platform::ChildStreams kErrorsToOutput{.pipe_input = false, .error_to_output = true};

// Runs `program` with `args` and an empty input to its end, collecting its standard output byte for byte.
inline ProgramRun RunToEnd(const std::string& program, const std::vector<std::string>& args,
                           platform::ChildStreams streams = {}) {
  platform::ChildProcess child;
  ProgramRun run;
  if (!child.Start(program, args, streams)) return run;
  if (streams.pipe_input) child.CloseInput();
  child.ReadToEnd(run.output);
  run.status = child.Wait();
  return run;
}

// Reads the child's lines until one contains `part`.
inline bool WaitForLine(platform::ChildProcess& child, const std::string& part) {
  std::string line;
  while (child.ReadLine(line)) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace vostrel
