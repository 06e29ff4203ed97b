// The option parser every program uses: what it accepts, what it refuses and with which message.
#include "cmdline/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vostrel {

namespace {

using vostrel::cmdline::Option;
using vostrel::cmdline::Parsed;

// Each entry gives the long name, the short letter (0 where there is none), the value's
// placeholder (empty for a flag) and the help text. --help is not listed here, yet Parse and
// OptionsTable both handle it. --show-password has no letter, so "-s" is refused below.
constexpr Option kOptions[] = {
    {"--json", 'j', "", "one JSON object"},
    {"--changes", 'c', "", "only what changed"},
    {"--timeout", 't', "S", "give up after S seconds"},
    {"--show-password", 0, "", "print the password"},
};

// Short forms are recorded under their long name, and the expected flags are written in the order
// parsed.flags iterates them. For "-jc" that is --changes before --json, which is not the order
// given.
TEST(CmdlineParseTest, AcceptsEveryFormAndRefusesWithItsMessage) {
  const struct {
    const char* label;
    std::vector<std::string> args;
    std::string error;  // empty: accepted
    std::vector<std::string> flags;
    std::string timeout;  // the value of --timeout; empty: not given
    // Arguments that are not options, in the order given.
    std::vector<std::string> words;
  } cases[] = {
      {"nothing", {}, "", {}, "", {}},
      {"long flag", {"--json"}, "", {"--json"}, "", {}},
      {"short flag", {"-j"}, "", {"--json"}, "", {}},
      {"flags clustered", {"-jc"}, "", {"--changes", "--json"}, "", {}},
      {"long value apart", {"--timeout", "5"}, "", {}, "5", {}},
      {"long value joined", {"--timeout=1.5s"}, "", {}, "1.5s", {}},
      {"long value empty", {"--timeout="}, "", {}, "", {}},
      {"short value apart", {"-t", "5"}, "", {}, "5", {}},
      {"short value joined", {"-t500ms"}, "", {}, "500ms", {}},
      {"flag then value in a cluster", {"-jt", "3"}, "", {"--json"}, "3", {}},
      {"value that looks like an option", {"-t", "-1"}, "", {}, "-1", {}},
      {"last value wins", {"-t", "1", "--timeout", "2"}, "", {}, "2", {}},
      {"words kept in order", {"b=2", "-j", "a=1"}, "", {"--json"}, "", {"b=2", "a=1"}},
      {"a lone dash is a word", {"-"}, "", {}, "", {"-"}},
      {"words after --", {"-j", "--", "-t", "--json", "--"}, "", {"--json"}, "", {"-t", "--json", "--"}},
      {"unknown long", {"--bogus"}, "unknown option '--bogus'", {}, "", {}},
      {"unknown long with value", {"--bogus=1"}, "unknown option '--bogus'", {}, "", {}},
      {"unknown short", {"-x"}, "unknown option '-x'", {}, "", {}},
      {"unknown short in a cluster", {"-jx"}, "unknown option '-x'", {}, "", {}},
      {"short form of a long-only option", {"-s"}, "unknown option '-s'", {}, "", {}},
      {"flag given a value", {"--json=yes"}, "option '--json' takes no value", {}, "", {}},
      {"long value missing", {"--timeout"}, "option '--timeout' needs a value", {}, "", {}},
      {"short value missing", {"-j", "-t"}, "option '-t' needs a value", {}, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh Parsed and error for each case, so nothing from an earlier case can satisfy a later
    // one.
    Parsed parsed;
    std::string error;
    const bool ok = vostrel::cmdline::Parse(c.args, kOptions, parsed, error);
    // A refusal must come with exactly its message, and an accepted parse must leave error empty.
    EXPECT_EQ(ok, c.error.empty());
    EXPECT_EQ(error, c.error);
    // After a refusal only the message is checked, not what was parsed before it.
    if (!ok) continue;
    EXPECT_FALSE(parsed.help);
    EXPECT_EQ(std::vector<std::string>(parsed.flags.begin(), parsed.flags.end()), c.flags);
    // value_or("") folds "not given" into the empty string, so "--timeout=" and an absent
    // --timeout compare the same here.
    EXPECT_EQ(parsed.Value("--timeout").value_or(""), c.timeout);
    EXPECT_EQ(parsed.words, c.words);
  }
}

// Help is reported with Parse returning true even when an unknown option comes first or a value is
// missing after -h. After "--", "--help" is only a word.
TEST(CmdlineParseTest, HelpWinsOverErrorsButNotAfterTheEndOfOptions) {
  const struct {
    std::vector<std::string> args;
    bool help;
  } cases[] = {
      {{"--help"}, true},        {{"-h"}, true}, {{"--bogus", "--help"}, true}, {{"extra", "-h", "--timeout"}, true},
      {{"--", "--help"}, false},
  };
  for (const auto& c : cases) {
    // The last argument labels the case. It need not be unique, since three cases end in "--help".
    SCOPED_TRACE(c.args.back());
    Parsed parsed;
    std::string error;
    EXPECT_TRUE(vostrel::cmdline::Parse(c.args, kOptions, parsed, error)) << error;
    EXPECT_EQ(parsed.help, c.help);
  }
}

// The long column is as wide as the longest name with its placeholder ("--show-password", 15
// characters) plus two spaces. An option without a letter gets blanks in place of "-x, ", and the
// --help row is always appended.
TEST(CmdlineParseTest, OptionsTableAlignsShortAndLongForms) {
  EXPECT_EQ(vostrel::cmdline::OptionsTable(kOptions),
            "  -j, --json           one JSON object\n"
            "  -c, --changes        only what changed\n"
            "  -t, --timeout S      give up after S seconds\n"
            "      --show-password  print the password\n"
            "  -h, --help           print this help\n");
  EXPECT_EQ(vostrel::cmdline::TryHelpLine("vostrelctl show"), "Try 'vostrelctl show --help'.");
}

TEST(CmdlineDurationTest, SecondsWithOrWithoutAUnit) {
  const struct {
    const char* text;
    bool ok;
    double seconds;
  } cases[] = {
      {"5", true, 5},      {"0", true, 0},       {"0.5", true, 0.5}, {"1.", true, 1},   {"500ms", true, 0.5},
      {"2s", true, 2},     {"1.5min", true, 90}, {"0ms", true, 0},   {"", false, 0},    {"-1", false, 0},
      {"+1", false, 0},    {".5", false, 0},     {"1e3", false, 0},  {"inf", false, 0}, {"nan", false, 0},
      {"soon", false, 0},  {"5 s", false, 0},    {"5h", false, 0},   {"5MS", false, 0}, {"ms", false, 0},
      {"1.2.3", false, 0}, {"0x10", false, 0},
  };
  // Accepted: digits, optionally followed by a point and more digits ("1." passes, ".5" does not),
  // then optionally "ms", "s" or "min" in lower case. For example, "1.5min" gives 1.5 × 60 = 90.
  // Signs, exponents, hex, inf, nan, spaces and "h" are refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at -1 so a success that never writes would fail the check; the value after a refusal
    // is not checked.
    double seconds = -1;
    EXPECT_EQ(vostrel::cmdline::ParseSeconds(c.text, seconds), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(seconds, c.seconds);
    }
  }
  // Beyond the clock: no deadline at all, not one in the past.
  const std::string huge = "1" + std::string(400, '0');
  double seconds = 0;
  EXPECT_TRUE(vostrel::cmdline::ParseSeconds(huge, seconds));
  EXPECT_TRUE(std::isinf(seconds));
  std::chrono::steady_clock::time_point deadline;
  // 99999999999999 minutes is about 6e15 seconds: finite, yet far past what the clock can reach.
  // Both texts must give time_point::max rather than a wrapped time.
  for (const std::string& text : {huge, std::string("99999999999999min")}) {
    ASSERT_TRUE(vostrel::cmdline::ParseDeadline(text, deadline));
    EXPECT_EQ(deadline, std::chrono::steady_clock::time_point::max()) << text;
  }
}

TEST(CmdlineCountTest, DigitsOnlyAndAtLeastTheMinimum) {
  const struct {
    const char* text;
    unsigned long long minimum;
    bool ok;
  } cases[] = {
      {"1", 1, true},   {"10", 1, true},  {"0", 1, false},   {"0", 0, true},   {"", 1, false},
      {"-1", 1, false}, {"+1", 1, false}, {"1.0", 1, false}, {"1x", 1, false}, {"99999999999999999999999", 1, false},
  };
  // The minimum is inclusive: "0" passes with minimum 0 and fails with minimum 1. The 23-digit
  // text exceeds unsigned long long (about 1.8e19) and is refused. The parsed count itself is not
  // compared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned long long count = 0;
    EXPECT_EQ(vostrel::cmdline::ParseCount(c.text, count, c.minimum), c.ok);
  }
}

}  // namespace

}  // namespace vostrel
