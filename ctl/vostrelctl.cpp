#include "ctl/vostrelctl.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"

namespace {

struct Command {
  std::string_view name;
  ExitStatus (*run)(const Words&);
  std::string_view summary;
};

constexpr Command kCommands[] = {
    {"show", RunShow, "print the published record as the dialog shows it (--json)"},
    {"xml", RunXml, "print the published XML document, the password masked"},
    {"watch", RunWatch, "print every update (--changes, --json, --timeout, --count)"},
    {"request", RunRequest, "ask for fresh data and time the round trip"},
    {"auth-failed", RunAuthFailed, "tell the driver that authentication failed"},
    {"wait", RunWait, "wait until the record holds FIELD=VALUE ... (or --valid, --invalid)"},
    {"companion", RunCompanion, "status, start or stop of vostreln3.exe"},
    {"objects", RunObjects, "the state of every named object of the exchange"},
};

void PrintUsage(std::FILE* out) {
  std::fputs("usage: vostrelctl COMMAND [OPTIONS]\n"
             "Drives the exchange with the telephony driver and its companion, as the tester's dialog does.\n\n"
             "Commands:\n",
             out);
  for (const Command& command : kCommands) {
    std::fprintf(out, "  %-12.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  }
  std::fputs("\n'vostrelctl COMMAND --help' tells each command's options.\n", out);
  std::fputs(kExitStatusHelp, out);
}

}  // namespace

ExitStatus RunVostrelctl(int argc, char** argv) {
  if (argc < 2) {
    Output(kProgramName).Error("a command is needed");
    PrintUsage(stderr);
    return ExitStatus::kUsage;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return ExitStatus::kSuccess;
  }
  const Words args(argv + 2, argv + argc);
  for (const Command& command : kCommands) {
    if (command.name == name) return command.run(args);
  }
  Output(kProgramName).Error(std::string(name.starts_with("-") ? "unknown option '" : "unknown command '") +
                             std::string(name) + "'");
  PrintUsage(stderr);
  return ExitStatus::kUsage;
}
