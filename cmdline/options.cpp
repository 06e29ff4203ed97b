/*
 * Turns a program's argument list into flags, values and plain words, checked against a table of
 * Option entries. It also supplies the shared help table, the usage-error text and the parsers for
 * durations and counts. Parse first looks for a help request. It then walks the arguments once
 * with a shared index, which ParseLong and ParseShort may advance to take the next argument as a
 * value. Every recognized option goes through Store into the caller's Parsed. The duration helpers
 * chain: ParseSeconds yields seconds, ParseDeadline turns them into a steady_clock point, and
 * DurationError words the failure.
 */
#include "cmdline/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vostrel::cmdline {
namespace {

// Linear search by the long name with its dashes; the returned pointer points into the caller's
// span and lives as long as it does.
const Option* FindLong(std::span<const Option> options, std::string_view name) {
  const auto it = std::ranges::find(options, name, &Option::name);
  return it == options.end() ? nullptr : &*it;
}

const Option* FindShort(std::span<const Option> options, char name) {
  const auto it = std::ranges::find(options, name, &Option::short_name);
  // Options without a short form hold 0, so a 0 character is turned away here instead of matching
  // them.
  return name == 0 || it == options.end() ? nullptr : &*it;
}

// A value option is recorded twice: appended to every_value so that repeats survive, and written
// to values so that the last one wins. The copy into every_value happens before the move into
// values. A flag only joins the set.
void Store(Parsed& parsed, const Option& option, std::string value) {
  if (option.takes_value()) {
    parsed.every_value.emplace_back(std::string(option.name), value);
    parsed.values[std::string(option.name)] = std::move(value);
  } else {
    parsed.flags.insert(std::string(option.name));
  }
}

bool AskedForHelp(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    // Stops at "--", after which "--help" is only a word. A "-h" given as the value of an earlier
    // option still counts: "--timeout -h" asks for help.
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// One "--name" or "--name=VALUE"; may take the next argument as its value.
bool ParseLong(std::span<const std::string> args, std::size_t& i, std::span<const Option> options, Parsed& parsed,
               std::string& error) {
  const std::string& arg = args[i];
  // Splits at the first '=' only, so "--x=a=b" gives the value "a=b" and "--x=" gives an empty
  // value.
  const std::size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  const Option* option = FindLong(options, name);
  if (option == nullptr) {
    error = "unknown option '" + name + "'";
    return false;
  }
  if (!option->takes_value()) {
    if (equals != std::string::npos) {
      error = "option '" + name + "' takes no value";
      return false;
    }
    Store(parsed, *option, {});
  } else if (equals != std::string::npos) {
    Store(parsed, *option, arg.substr(equals + 1));
  } else if (i + 1 < args.size()) {
    // The next argument is taken whatever it looks like, so "--timeout --json" makes "--json" the
    // value.
    Store(parsed, *option, args[++i]);
  } else {
    error = "option '" + name + "' needs a value";
    return false;
  }
  return true;
}

// "-x", "-xVALUE", "-x VALUE" or flags together, "-jc".
bool ParseShort(std::span<const std::string> args, std::size_t& i, std::span<const Option> options, Parsed& parsed,
                std::string& error) {
  const std::string& arg = args[i];
  // Starts after the dash and looks up each character in turn, so "-jc" stores two flags.
  for (std::size_t at = 1; at < arg.size(); ++at) {
    const std::string name = std::string("-") + arg[at];
    const Option* option = FindShort(options, arg[at]);
    if (option == nullptr) {
      error = "unknown option '" + name + "'";
      return false;
    }
    if (!option->takes_value()) {
      Store(parsed, *option, {});
      continue;
    }
    // The first value-taking letter ends the cluster: "-jt5" stores j as a flag and "5" for t,
    // while "-tj" gives t the value "j".
    if (at + 1 < arg.size()) {
      Store(parsed, *option, arg.substr(at + 1));
    } else if (i + 1 < args.size()) {
      Store(parsed, *option, args[++i]);
    } else {
      error = "option '" + name + "' needs a value";
      return false;
    }
    return true;
  }
  return true;
}

}  // namespace

std::optional<std::string> Parsed::Value(std::string_view name) const {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

// Help cuts everything short: with "-h" anywhere before "--", later unknown options raise no error
// and no words or values are filled in.
bool Parse(std::span<const std::string> args, std::span<const Option> options, Parsed& parsed, std::string& error) {
  if (AskedForHelp(args)) {
    parsed.help = true;
    return true;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // Moves every remaining argument to words unchanged, so "-- -x" yields the word "-x".
      parsed.words.insert(parsed.words.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      return true;
    }
    // A lone "-" is a word, as it is for every tool that reads a file named "-".
    if (!arg.starts_with('-') || arg == "-") {
      parsed.words.push_back(arg);
      continue;
    }
    // Anything else with a leading dash is an option, so "-5" is read as short option '5' and
    // fails unless it is declared.
    const bool ok = arg.starts_with("--") ? ParseLong(args, i, options, parsed, error)
                                          : ParseShort(args, i, options, parsed, error);
    // On failure, parsed keeps whatever the earlier arguments stored.
    if (!ok) return false;
  }
  return true;
}

std::string OptionsTable(std::span<const Option> options) {
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const Option& option : options) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on the same built with operator+.
    std::string left = "  ";
    if (option.short_name != 0) {
      left += '-';
      left += option.short_name;
      left += ", ";
    } else {
      // Four spaces take the width of "-x, ", so long names line up with those that have a short
      // form.
      left += "    ";
    }
    left += option.name;
    if (option.takes_value()) {
      left += ' ';
      left += option.value_name;
    }
    rows.emplace_back(std::move(left), option.help);
  }
  // The help row is always added, and always last, whatever options are passed.
  rows.emplace_back("  -h, --help", "print this help");
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string table;
  for (const auto& [left, help] : rows) {
    // Every help text starts two spaces after the widest left column. With a widest left of 17
    // characters, the 12-character "  -h, --help" row gets 7 spaces.
    table += left + std::string(width - left.size() + 2, ' ');
    table += help;
    table += '\n';
  }
  return table;
}

std::string TryHelpLine(std::string_view command) { return "Try '" + std::string(command) + " --help'."; }

std::string UsageErrorText(std::string_view program, std::string_view message) {
  return std::string(program) + ": " + std::string(message) + "\n" + TryHelpLine(program) + "\n";
}

int UsageError(std::string_view program, std::string_view message) {
  std::fputs(UsageErrorText(program, message).c_str(), stderr);
  return kUsageExitStatus;
}

bool ParseSeconds(std::string_view text, double& seconds) {
  // The number: digits, then at most one fraction; no sign, no exponent, no "inf" or "nan".
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // At least one leading digit is required, so ".5", "-1" and "+1" all fail here.
  if (digits == 0) return false;
  std::size_t end = digits;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  }
  const std::string_view unit = text.substr(end);
  double scale = 1;
  // What follows the number must be empty, "s", "ms" or "min": "1.5min" gives 90 and "500ms" gives
  // 0.5.
  if (unit == "ms") {
    scale = 0.001;
  } else if (unit == "min") {
    scale = 60;
  } else if (!unit.empty() && unit != "s") {
    return false;
  }
  double number = 0;
  // The fixed format and a range limited to the digits keep exponents and the unit out; from_chars
  // must use up exactly those bytes.
  const auto [stop, ec] = std::from_chars(text.data(), text.data() + end, number, std::chars_format::fixed);
  if (stop != text.data() + end) return false;
  // A number too big for a double, such as one of 400 digits, becomes HUGE_VAL, that is infinity,
  // which ParseDeadline reads as no deadline.
  if (ec == std::errc::result_out_of_range) {
    number = HUGE_VAL;
  } else if (ec != std::errc()) {
    return false;
  }
  seconds = number * scale;
  return true;
}

bool ParseDeadline(std::string_view text, std::chrono::steady_clock::time_point& deadline) {
  double seconds = 0;
  if (!ParseSeconds(text, seconds)) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  const double room = std::chrono::duration<double>(Clock::time_point::max() - now).count();
  // Halving the room keeps now + seconds far from the clock's end, so rounding in the double
  // conversion cannot overflow. Anything longer, infinity included, becomes time_point::max.
  if (!std::isfinite(seconds) || seconds >= room / 2) {
    deadline = Clock::time_point::max();
  } else {
    deadline = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }
  return true;
}

std::string DurationError(std::string_view option, std::string_view text) {
  return std::string(option) + " needs a number of seconds, got '" + std::string(text) +
         "' (or with a unit: 500ms, 2s, 1min)";
}

bool ParseCount(std::string_view text, unsigned long long& count, unsigned long long minimum) {
  // Allowing digits only rules out signs, spaces and empty text before from_chars runs. A value
  // beyond unsigned long long fails with result_out_of_range, "0" fails the default minimum of 1,
  // and "007" gives 7.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  return ec == std::errc() && end == text.data() + text.size() && count >= minimum;
}

}  // namespace vostrel::cmdline
