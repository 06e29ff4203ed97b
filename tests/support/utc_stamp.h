#pragma once
// Checks a time stamp of the dialog ("DD.MM.YYYY hh:mm:ss:mmm") against the UTC clock.

#include <ctime>
#include <regex>
#include <string>

#include "platform/system_info.h"
#include "textutil/utf_convert.h"

// True when `stamp` has the dialog's form and names, to the minute, a UTC time between `before` and
// `after` (both taken with std::time around the action that set it).
inline bool IsUtcStampOfNow(const std::u16string& stamp, std::time_t before, std::time_t after) {
  static const std::regex kPattern(R"((\d{2})\.(\d{2})\.(\d{4}) (\d{2}):(\d{2}):(\d{2}):(\d{3}))");
  std::smatch match;
  const std::string text = WideToUtf8(stamp);
  if (!std::regex_match(text, match, kPattern)) return false;
  for (std::time_t t = before; t <= after; ++t) {
    std::tm utc{};
    if (!platform::UtcCalendarTime(t, utc)) continue;
    if (std::stoi(match[1]) == utc.tm_mday && std::stoi(match[2]) == utc.tm_mon + 1 &&
        std::stoi(match[3]) == utc.tm_year + 1900 && std::stoi(match[4]) == utc.tm_hour &&
        std::stoi(match[5]) == utc.tm_min) {
      return true;
    }
  }
  return false;
}
