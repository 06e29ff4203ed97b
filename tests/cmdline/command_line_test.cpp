// A whole command line read at once: which outcome each line has, the message of each usage error, and the
// help's text.
#include "cmdline/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vostrel {

namespace {

using vostrel::cmdline::CommandLine;
using vostrel::cmdline::Option;
using vostrel::cmdline::Syntax;
using Outcome = CommandLine::Outcome;

// Two options: --smoke without a value, and --runs, which takes a value named N in the help.
constexpr Option kCommandOptions[] = {
    {"--smoke", 0, "", "the fewest rounds"},
    {"--runs", 0, "N", "starts of each"},
};

// Each case gives the most words allowed, the arguments, the expected outcome and message; the
// words are compared only when the line runs.
TEST(CommandLineTest, OutcomeAndMessageOfEachLine) {
  const struct {
    const char* label;
    std::size_t max_words;
    std::vector<std::string> args;
    Outcome outcome;
    std::string error;
    std::vector<std::string> words;  // with kRun
  } cases[] = {
      {"nothing", 0, {}, Outcome::kRun, "", {}},
      {"options only", 0, {"--smoke", "--runs", "3"}, Outcome::kRun, "", {}},
      {"a word where none is taken", 0, {"--smoke", "extra"}, Outcome::kUsageError, "unexpected argument 'extra'", {}},
      {"words up to the most", 2, {"640", "--smoke", "480"}, Outcome::kRun, "", {"640", "480"}},
      {"the first word beyond the most", 1, {"a", "b", "c"}, Outcome::kUsageError, "unexpected argument 'b'", {}},
      {"a word after -- counts", 0, {"--", "--smoke"}, Outcome::kUsageError, "unexpected argument '--smoke'", {}},
      {"the parser's message", 0, {"--bogus"}, Outcome::kUsageError, "unknown option '--bogus'", {}},
      {"a value missing", 0, {"--runs"}, Outcome::kUsageError, "option '--runs' needs a value", {}},
      {"help wins over a bad option", 0, {"--bogus", "-h"}, Outcome::kHelp, "", {}},
      {"help wins over surplus words", 0, {"extra", "--help"}, Outcome::kHelp, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A Syntax per case, differing only in max_words; with 0, any word is a usage error.
    const Syntax syntax{
        .program = "vostrel-x", .usage = "usage: vostrel-x\n", .options = kCommandOptions, .max_words = c.max_words};
    const CommandLine line = vostrel::cmdline::ReadCommandLine(c.args, syntax);
    EXPECT_EQ(line.outcome, c.outcome);
    // An empty message is expected for help and for a run.
    EXPECT_EQ(line.error, c.error);
    if (c.outcome == Outcome::kRun) {
      EXPECT_EQ(line.parsed.words, c.words);
    }
  }
}

TEST(CommandLineTest, HelpHasUsageTableAndNotesAndErrorsPointToIt) {
  const Syntax syntax{.program = "vostrel-x",
                      .usage = "usage: vostrel-x [OPTIONS]\nDoes x.\n",
                      .options = kCommandOptions,
                      .notes = "Exit status 0.\n"};
  // Descriptions start at column 16: six spaces and the widest entry "--runs N" take 14, then two
  // spaces; --help comes last with its short form -h, and the notes follow the table.
  EXPECT_EQ(vostrel::cmdline::HelpText(syntax),
            "usage: vostrel-x [OPTIONS]\nDoes x.\n"
            "Options:\n"
            "      --smoke   the fewest rounds\n"
            "      --runs N  starts of each\n"
            "  -h, --help    print this help\n"
            "Exit status 0.\n");
  // A usage error names the program and then points to --help on a line of its own.
  EXPECT_EQ(vostrel::cmdline::UsageErrorText("vostrel-x", "unexpected argument 'y'"),
            "vostrel-x: unexpected argument 'y'\nTry 'vostrel-x --help'.\n");
  // Without a third argument the lowest count allowed is 1; the next check passes 0.
  EXPECT_EQ(vostrel::cmdline::CountError("--runs", "many"), "--runs needs a whole number of at least 1, got 'many'");
  EXPECT_EQ(vostrel::cmdline::CountError("--idle-extra", "-1", 0),
            "--idle-extra needs a whole number of at least 0, got '-1'");
}

TEST(CommandLineTest, VersionIsAnsweredWhereTheProgramAnswersIt) {
  // --version wins over a bad option but not over help; after "--" it is a word, which this syntax
  // refuses, and without answers_version it is an unknown option.
  const struct {
    const char* label;
    bool answers_version;
    std::vector<std::string> args;
    Outcome outcome;
  } cases[] = {
      {"asked", true, {"--version"}, Outcome::kVersion},
      {"asked beside other options", true, {"--smoke", "--version"}, Outcome::kVersion},
      {"over a bad option", true, {"--bogus", "--version"}, Outcome::kVersion},
      {"help wins over it", true, {"--version", "--help"}, Outcome::kHelp},
      {"a word after -- is no option", true, {"--", "--version"}, Outcome::kUsageError},
      {"a program without it", false, {"--version"}, Outcome::kUsageError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Syntax syntax{.program = "vostrel-x",
                        .usage = "usage: vostrel-x\n",
                        .options = kCommandOptions,
                        .answers_version = c.answers_version};
    EXPECT_EQ(vostrel::cmdline::ReadCommandLine(c.args, syntax).outcome, c.outcome);
  }
  const Syntax syntax{
      .program = "vostrel-x", .usage = "usage: vostrel-x\n", .options = kCommandOptions, .answers_version = true};
  // With answers_version the help lists --version; being the widest entry, it moves the
  // descriptions to column 17.
  EXPECT_NE(vostrel::cmdline::HelpText(syntax).find("      --version  print the version\n"), std::string::npos);

  std::string arg0 = "vostrel-x";
  std::string arg1 = "--version";
  // ParseCommandLine takes a mutable char** as main gets it, so argv points into strings that live
  // through the call.
  char* argv[] = {arg0.data(), arg1.data()};
  vostrel::cmdline::Parsed parsed;
  testing::internal::CaptureStdout();
  // Status 0 after the version line on standard output: the program has answered and ends.
  EXPECT_EQ(vostrel::cmdline::ParseCommandLine(2, argv, syntax, parsed), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "vostrel-x " + std::string(vostrel::cmdline::ProjectVersion()) + "\n");
}

// ParseCommandLine gives no status when the program goes on, and the exit status when it has
// already answered help or a usage error.
TEST(CommandLineTest, ParseCommandLineEndsOnlyForHelpAndUsageErrors) {
  const Syntax syntax{
      .program = "vostrel-x", .usage = "usage: vostrel-x\n", .options = kCommandOptions, .max_words = 1};
  const struct {
    const char* label;
    std::vector<std::string> argv;  // with the program's name
    std::optional<int> status;
    std::vector<std::string> words;  // when it runs
  } cases[] = {
      {"runs", {"vostrel-x", "--runs=2", "w"}, std::nullopt, {"w"}},
      {"no arguments at all", {"vostrel-x"}, std::nullopt, {}},
      {"help", {"vostrel-x", "--help"}, 0, {}},
      {"usage error", {"vostrel-x", "w", "v"}, vostrel::cmdline::kUsageExitStatus, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // argv points into `storage`, a copy of the case's strings that stays alive through the call.
    std::vector<char*> argv;
    std::vector<std::string> storage = c.argv;
    argv.reserve(storage.size());
    for (std::string& arg : storage) argv.push_back(arg.data());
    vostrel::cmdline::Parsed parsed;
    // Both streams are captured to check that a run prints nothing, help goes only to standard
    // output and a usage error only to standard error.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> status =
        vostrel::cmdline::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), syntax, parsed);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    if (!c.status) {
      EXPECT_EQ(out + err, "");
      // The first case also shows that "--runs=2", a value joined with '=', is accepted.
      EXPECT_EQ(parsed.words, c.words);
    } else if (*c.status == 0) {
      EXPECT_EQ(out, vostrel::cmdline::HelpText(syntax));
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(out, "");
      // With max_words 1, "w" is taken and "v" is the first surplus word, so the message names
      // 'v'.
      EXPECT_EQ(err, "vostrel-x: unexpected argument 'v'\nTry 'vostrel-x --help'.\n");
    }
  }
}

}  // namespace

}  // namespace vostrel
