#pragma once
// A program's whole command line in one call: its options parsed, surplus words refused, and the help or the
// usage error printed with our messages and exit status, so that no program's main repeats them.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/options.h"

namespace vostrel::cmdline {

// What a program accepts and says about itself.
struct Syntax {
  std::string_view program;  // in messages: "vostrel-bench"
  std::string_view usage;    // the help above its options table: "usage: ...\n" and what the program does
  std::span<const Option> options;
  std::string_view notes = {};  // the help below the table; may be empty
  std::size_t max_words = 0;    // words beyond these are a usage error
  // "--version" prints "<program> <project version>" and nothing else; the help's table lists it.
  bool answers_version = false;
};

// The project's version: "1.0.1".
std::string_view ProjectVersion();

// The help: the usage lines, "Options:" and the table made from the options the parser knows (so the two
// cannot differ), then the notes.
std::string HelpText(std::string_view usage, std::span<const Option> options, std::string_view notes);
std::string HelpText(const Syntax& syntax);

// The message for a value that is no whole number of at least `minimum`:
// "--runs needs a whole number of at least 1, got 'x'".
std::string CountError(std::string_view what, std::string_view text, unsigned long long minimum = 1);

struct CommandLine {
  enum class Outcome { kRun, kHelp, kVersion, kUsageError };
  Outcome outcome = Outcome::kRun;
  Parsed parsed;
  std::string error;  // with kUsageError: the message, without the program's name
};

// The arguments after the program's name.
std::vector<std::string> Arguments(int argc, char** argv);

// Reads `args` (without the program's name) against the syntax, printing nothing: help asked for, a usage
// error from the parser or for the first word beyond `max_words` ("unexpected argument 'x'"), the version
// asked for (help wins over it, it over any error), or the parsed options to run with.
CommandLine ReadCommandLine(std::span<const std::string> args, const Syntax& syntax);

// Ends a command line read by ReadCommandLine, for programs with standard streams: the help on standard
// output with status 0, the version line likewise, or the usage error on standard error with kUsageExitStatus. Nothing
// printed and no status when the program goes on.
std::optional<int> FinishCommandLine(const CommandLine& line, const Syntax& syntax);

// Both in one call, for a program's main:
//   if (const auto status = ParseCommandLine(argc, argv, kSyntax, parsed)) return *status;
std::optional<int> ParseCommandLine(int argc, char** argv, const Syntax& syntax, Parsed& parsed);

}  // namespace vostrel::cmdline
