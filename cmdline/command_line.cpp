/*
 * Turns a program's arguments into either parsed options or a finished outcome. ReadCommandLine
 * adds --version to the syntax's options when the program answers it, runs the parser, and chooses
 * among help, version, usage error and run. FinishCommandLine prints what that outcome needs and
 * gives the exit status. ParseCommandLine chains the two, so a main returns early on any status.
 */
#include "cmdline/command_line.h"

#include <cstdio>
#include <utility>

namespace vostrel::cmdline {

namespace {

constexpr Option kVersionOption = {"--version", 0, "", "print the version"};

// The options the parser knows: the syntax's own, and --version where the program answers it.
std::vector<Option> KnownOptions(const Syntax& syntax) {
  std::vector<Option> options(syntax.options.begin(), syntax.options.end());
  if (syntax.answers_version) options.push_back(kVersionOption);
  return options;
}

bool AskedForVersion(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    // Words after "--" are not options, so a literal "--version" there does not count as asking
    // for the version.
    if (arg == "--") return false;
    if (arg == kVersionOption.name) return true;
  }
  return false;
}

}  // namespace

std::string_view ProjectVersion() { return VOSTREL_VERSION; }

std::string HelpText(std::string_view usage, std::span<const Option> options, std::string_view notes) {
  std::string text(usage);
  text += "Options:\n" + OptionsTable(options);
  text += notes;
  return text;
}

std::string HelpText(const Syntax& syntax) { return HelpText(syntax.usage, KnownOptions(syntax), syntax.notes); }

std::string CountError(std::string_view what, std::string_view text, unsigned long long minimum) {
  return std::string(what) + " needs a whole number of at least " + std::to_string(minimum) + ", got '" +
         std::string(text) + "'";
}

std::vector<std::string> Arguments(int argc, char** argv) {
  // argv[0] is the program's name and is dropped; with argc 1 or 0 the list is empty.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

CommandLine ReadCommandLine(std::span<const std::string> args, const Syntax& syntax) {
  CommandLine line;
  const std::vector<Option> options = KnownOptions(syntax);
  const bool parsed = Parse(args, options, line.parsed, line.error);
  if (line.parsed.help) {
    line.outcome = CommandLine::Outcome::kHelp;
  } else if (syntax.answers_version && AskedForVersion(args)) {
    line.outcome = CommandLine::Outcome::kVersion;
    // A parse error caused by other arguments is cleared, so the version wins over a usage error:
    // "--version --bogus" prints the version.
    line.error.clear();
  } else if (!parsed) {
    line.outcome = CommandLine::Outcome::kUsageError;
  } else if (line.parsed.words.size() > syntax.max_words) {
    line.outcome = CommandLine::Outcome::kUsageError;
    // words[max_words] is the first surplus word: with max_words 0 and words {"a", "b"}, the
    // message names 'a'.
    line.error = "unexpected argument '" + line.parsed.words[syntax.max_words] + "'";
  }
  return line;
}

std::optional<int> FinishCommandLine(const CommandLine& line, const Syntax& syntax) {
  switch (line.outcome) {
    case CommandLine::Outcome::kRun:
      return std::nullopt;
    case CommandLine::Outcome::kHelp:
      std::fputs(HelpText(syntax).c_str(), stdout);
      return 0;
    case CommandLine::Outcome::kVersion:
      std::printf("%.*s %.*s\n", static_cast<int>(syntax.program.size()), syntax.program.data(),
                  static_cast<int>(ProjectVersion().size()), ProjectVersion().data());
      return 0;
    case CommandLine::Outcome::kUsageError:
      return UsageError(syntax.program, line.error);
  }
  return std::nullopt;
}

std::optional<int> ParseCommandLine(int argc, char** argv, const Syntax& syntax, Parsed& parsed) {
  CommandLine line = ReadCommandLine(Arguments(argc, argv), syntax);
  if (auto status = FinishCommandLine(line, syntax)) return status;
  // The parsed options are handed over only when the program goes on; when there is a status,
  // `parsed` is left as it was.
  parsed = std::move(line.parsed);
  return std::nullopt;
}

}  // namespace vostrel::cmdline
