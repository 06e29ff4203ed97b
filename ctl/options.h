#pragma once
// The options of one subcommand: "--name", "--name VALUE" or "--name=VALUE", and the words between them.

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct KnownOption {
  std::string_view name;  // with its dashes: "--timeout"
  bool takes_value = false;
};

struct ParsedOptions {
  std::set<std::string, std::less<>> flags;
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::string> words;

  bool Has(std::string_view name) const { return flags.contains(name) || values.contains(name); }
  std::optional<std::string> Value(std::string_view name) const;
};

// Parses `args` against `known_options`. False with `error` set for an unknown option or a missing value.
bool ParseOptions(std::span<const std::string> args, std::span<const KnownOption> known_options, ParsedOptions& parsed,
                  std::string& error);

// A number of seconds as a deadline from now; a number too large for the clock means no deadline. False
// for anything but a non-negative decimal number (fractions allowed: "0.5").
bool ParseDeadline(std::string_view text, std::chrono::steady_clock::time_point& deadline);

// A count of at least 1.
bool ParseCount(std::string_view text, unsigned long long& count);
