#pragma once
// One option parser for every program: "--name", "--name VALUE", "--name=VALUE", short forms "-n VALUE",
// "-nVALUE" and clustered flags ("-jc"), and "--" before words that start with a dash. "--help" and "-h"
// are known to every program. Our messages and exit status 64 are part of the programs' interface.

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostrel::cmdline {

// The exit status of every usage error.
inline constexpr int kUsageExitStatus = 64;

struct Option {
  std::string_view name;        // with its dashes: "--timeout"
  char short_name = 0;          // 't' for "-t"; 0 for none
  std::string_view value_name;  // "S" for an option that takes a value; empty for a flag
  std::string_view help;        // one line for the help's table

  bool takes_value() const { return !value_name.empty(); }
};

struct Parsed {
  // Options by their long name; a value given twice keeps the last.
  std::set<std::string, std::less<>> flags;
  std::map<std::string, std::string, std::less<>> values;
  // Every value in the order given, repeats included, for an option that may be given more than once.
  std::vector<std::pair<std::string, std::string>> every_value;
  // Everything that is not an option, in order.
  std::vector<std::string> words;
  // "--help" or "-h" came before any "--": the caller prints its help and nothing else counts.
  bool help = false;

  bool Has(std::string_view name) const { return flags.contains(name) || values.contains(name); }
  std::optional<std::string> Value(std::string_view name) const;
};

// Parses `args` against `options`. False with `error` set ("unknown option '-x'", "option '--timeout' needs a
// value", ...) unless help was asked for, which wins over any error.
bool Parse(std::span<const std::string> args, std::span<const Option> options, Parsed& parsed, std::string& error);

// The help's table of `options`, one line each, "--help" last:
//   "  -t, --timeout S  give up after S seconds".
std::string OptionsTable(std::span<const Option> options);

// The line after a usage error's message: "Try 'vostrelctl show --help'.".
std::string TryHelpLine(std::string_view command);

// The text of a usage error: "<program>: <message>" and TryHelpLine(program), each with its newline.
std::string UsageErrorText(std::string_view program, std::string_view message);

// Prints a usage error on standard error, "<program>: <message>" and TryHelpLine(program); returns
// kUsageExitStatus. For programs whose messages carry only their own arguments' names, not outside text.
int UsageError(std::string_view program, std::string_view message);

// A duration: a non-negative decimal number of seconds ("5", "0.5") or one with a unit: "500ms", "2s", "1min".
// False for anything else (negatives, exponents, "inf", other units). Too large a number gives infinity.
bool ParseSeconds(std::string_view text, double& seconds);

// A duration (as ParseSeconds) as a deadline from now; a duration too long for the clock means none.
bool ParseDeadline(std::string_view text, std::chrono::steady_clock::time_point& deadline);

// The usage error for a value that is no duration: "--timeout needs a number of seconds, got 'soon' (or with
// a unit: 500ms, 2s, 1min)".
std::string DurationError(std::string_view option, std::string_view text);

// A whole number of at least `minimum`, digits only.
bool ParseCount(std::string_view text, unsigned long long& count, unsigned long long minimum = 1);

}  // namespace vostrel::cmdline
