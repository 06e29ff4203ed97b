/*
 * Splits a subcommand's arguments in one pass, left to right, into flags, options with values, and
 * plain words. It also turns option text into a steady-clock deadline or a positive count. An
 * argument that starts with "--" must name a known option; anything else, single-dash arguments
 * included, is kept as a word.
 */
#include "ctl/options.h"

#include <charconv>
#include <cmath>

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool ParseOptions(std::span<const std::string> args, std::span<const KnownOption> known_options, ParsedOptions& parsed,
                  std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "--" itself is kept as a word, and parsing goes on after it, so later "--name" arguments are
    // still read as options.
    if (!arg.starts_with("--") || arg == "--") {
      parsed.words.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const KnownOption* known = nullptr;
    // The loop keeps the last match, so a name listed twice in known_options resolves to the later
    // entry.
    for (const KnownOption& candidate : known_options) {
      if (candidate.name == name) known = &candidate;
    }
    if (known == nullptr) {
      error = "unknown option '" + name + "'";
      return false;
    }
    if (!known->takes_value) {
      if (equals != std::string::npos) {
        error = "option '" + name + "' takes no value";
        return false;
      }
      parsed.flags.insert(name);
    } else if (equals != std::string::npos) {
      // If a valued option is repeated, the last value wins.
      parsed.values[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even when it starts with "--": "--timeout --json"
      // sets the timeout text to "--json".
      parsed.values[name] = args[++i];
    } else {
      error = "option '" + name + "' needs a value";
      return false;
    }
  }
  return true;
}

bool ParseDeadline(std::string_view text, std::chrono::steady_clock::time_point& deadline) {
  // A leading digit is required, which refuses "-1", "+1", ".5", "inf" and "nan".
  if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return false;
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // An out-of-range result is still accepted; below it becomes no deadline.
  if (end != text.data() + text.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) return false;
  // from_chars accepts exponent forms such as "1e3", so they are refused here.
  if (text.find_first_of("eEnN") != std::string_view::npos) return false;  // plain decimals only
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  const double room = std::chrono::duration<double>(Clock::time_point::max() - now).count();
  // Keeping below half the room left before time_point::max() leaves a margin, so rounding in the
  // conversion to ticks and the addition cannot pass the maximum.
  if (ec == std::errc::result_out_of_range || !std::isfinite(seconds) || seconds >= room / 2) {
    deadline = Clock::time_point::max();
  } else {
    deadline = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }
  return true;
}

bool ParseCount(std::string_view text, unsigned long long& count) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), count);
  // "0" fails because the count must be positive. A sign, an overflow, an empty text or trailing
  // characters fail through from_chars.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && count > 0;
}
