/*
 * Sends the vostrelctl command line to one subcommand of the kCommands table. argv[1] is matched
 * exactly against the table's names, and the remaining arguments go to that command's runner,
 * which parses its own options and returns the exit status. --help, -h, --version and help are
 * handled before the table is searched. 'help COMMAND' runs the command with a single --help word,
 * so each command prints its own help. Usage errors go to standard error with a hint and give
 * kUsage.
 */
#include "ctl/vostrelctl.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "cmdline/options.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "platform/system_info.h"

namespace vostrel {

namespace {

// One subcommand: the word typed after vostrelctl, the function that gets the remaining words, and
// a one-line summary for the usage text.
struct Command {
  std::string_view name;
  ExitStatus (*run)(const Words&);
  std::string_view summary;
};

// The order here is the order of the usage listing and of the search in FindCommand.
constexpr Command kCommands[] = {
    {"show", RunShow, "print the published record as the dialog shows it"},
    {"xml", RunXml, "print the published XML document, the password masked"},
    {"watch", RunWatch, "print the record and every update"},
    {"request", RunRequest, "ask for fresh data and time the round trip"},
    {"auth-failed", RunAuthFailed, "tell the driver that authentication failed"},
    {"wait", RunWait, "wait until the record holds FIELD=VALUE ..., or is valid or invalid"},
    {"companion", RunCompanion, "status, start or stop of vostreln3.exe"},
    {"objects", RunObjects, "the state of every named object of the exchange"},
    {"dump", RunDump, "the segment's bytes as xxd shows them, the password masked"},
    {"record", RunRecord, "record every document, outcome and notice as JSON Lines"},
    {"check", RunCheck, "check the driver and companion against what the tester relies on"},
};

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: vostrelctl COMMAND [OPTIONS]\n"
      "       vostrelctl help [COMMAND]\n"
      "       vostrelctl --version\n"
      "Drives the exchange with the telephony driver and its companion, as the tester's dialog does.\n\n"
      "Commands:\n",
      out);
  for (const Command& command : kCommands) {
    // Names are padded to 12 columns so the summaries line up; a longer name pushes its summary to
    // the right.
    std::fprintf(out, "  %-12.*s %.*s\n", static_cast<int>(command.name.size()), command.name.data(),
                 static_cast<int>(command.summary.size()), command.summary.data());
  }
  std::fputs(
      "\n'vostrelctl help COMMAND' or 'vostrelctl COMMAND --help' tells each command's options. Short options\n"
      "go with one dash (-j), and '--' ends the options.\n",
      out);
  std::fputs(ExitStatusHelp(false).c_str(), out);
}

ExitStatus Usage(std::string_view message) {
  Output(kProgramName).Error(message);
  std::fprintf(stderr, "%s%s", vostrel::cmdline::TryHelpLine(kProgramName).c_str(),
               std::string(platform::SystemLineEnd()).c_str());
  return ExitStatus::kUsage;
}

const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Success only when the flush works, so a failed write to a closed pipe does not pass as success.
ExitStatus Printed(std::FILE* out) { return std::fflush(out) == 0 ? ExitStatus::kSuccess : ExitStatus::kOutputFailed; }

}  // namespace

ExitStatus RunVostrelctl(int argc, char** argv) {
  // With argc below 2 there is no command word at all.
  if (argc < 2) return Usage("a command is needed");
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h") {
    PrintUsage(stdout);
    return Printed(stdout);
  }
  if (name == "--version") {
    if (argc > 2) return Usage("--version takes nothing after it");
    std::fputs("vostrelctl " VOSTREL_VERSION "\n", stdout);
    return Printed(stdout);
  }
  if (name == "help") {
    // 'help', 'help --help' and 'help -h' all print the general usage.
    if (argc == 2 || (argc == 3 && (std::string_view(argv[2]) == "--help" || std::string_view(argv[2]) == "-h"))) {
      PrintUsage(stdout);
      return Printed(stdout);
    }
    if (argc > 3) return Usage("help takes one command");
    const Command* command = FindCommand(argv[2]);
    if (command == nullptr) return Usage("unknown command '" + std::string(argv[2]) + "'");
    return command->run({"--help"});
  }
  if (const Command* command = FindCommand(name)) return command->run(Words(argv + 2, argv + argc));
  // A first word that starts with a dash is told as an unknown option, any other word as an
  // unknown command; '-x' gives "unknown option '-x'".
  return Usage(std::string(name.starts_with("-") ? "unknown option '" : "unknown command '") + std::string(name) + "'");
}

}  // namespace vostrel
