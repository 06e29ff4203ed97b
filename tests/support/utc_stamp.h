#pragma once
// Checks a time stamp of the dialog ("DD.MM.YYYY hh:mm:ss:mmm") against the UTC clock.

#include <chrono>
#include <ctime>
#include <regex>
#include <string>

#include "textutil/utf_convert.h"

namespace vostrel {

// True when `stamp` has the dialog's form and names, to the minute, a UTC time between `before` and
// `after` (both taken with std::time around the action that set it).
inline bool IsUtcStampOfNow(const std::u16string& stamp, std::time_t before, std::time_t after) {
  static const std::regex kPattern(R"((\d{2})\.(\d{2})\.(\d{4}) (\d{2}):(\d{2}):(\d{2}):(\d{3}))");
  std::smatch match;
  const std::string text = WideToUtf8(stamp);
  if (!std::regex_match(text, match, kPattern)) return false;
  using namespace std::chrono;
  for (std::time_t t = before; t <= after; ++t) {
    const sys_seconds instant = time_point_cast<seconds>(system_clock::from_time_t(t));
    const auto day = floor<days>(instant);
    const year_month_day date(day);
    const hh_mm_ss time(instant - day);
    if (std::stoi(match[1]) == static_cast<int>(static_cast<unsigned>(date.day())) &&
        std::stoi(match[2]) == static_cast<int>(static_cast<unsigned>(date.month())) &&
        std::stoi(match[3]) == static_cast<int>(date.year()) && std::stoi(match[4]) == time.hours().count() &&
        std::stoi(match[5]) == time.minutes().count()) {
      return true;
    }
  }
  return false;
}

}  // namespace vostrel
