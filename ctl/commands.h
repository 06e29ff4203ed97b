#pragma once
// The subcommands of vostrelctl. Each takes the words after its name and returns the exit status
// (ctl/exit_status.h); `help` prints its usage to standard output and returns 0.

#include <string>
#include <vector>

#include "ctl/exit_status.h"

namespace vostrel {

using Words = std::vector<std::string>;

ExitStatus RunShow(const Words& args);
ExitStatus RunXml(const Words& args);
ExitStatus RunWatch(const Words& args);
ExitStatus RunRequest(const Words& args);
ExitStatus RunAuthFailed(const Words& args);
ExitStatus RunWait(const Words& args);
ExitStatus RunCompanion(const Words& args);
ExitStatus RunObjects(const Words& args);
ExitStatus RunDump(const Words& args);
ExitStatus RunRecord(const Words& args);
ExitStatus RunCheck(const Words& args);

}  // namespace vostrel
