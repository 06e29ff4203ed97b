#pragma once
// The subcommands of vostrelctl. Each takes the words after its name and returns the exit status
// (ctl/exit_status.h); `help` prints its usage to standard output and returns 0.

#include <string>
#include <vector>

using Words = std::vector<std::string>;

int RunShow(const Words& args);
int RunXml(const Words& args);
int RunWatch(const Words& args);
int RunRequest(const Words& args);
int RunAuthFailed(const Words& args);
int RunWait(const Words& args);
int RunCompanion(const Words& args);
int RunObjects(const Words& args);
