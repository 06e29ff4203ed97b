#include "sim/console_log.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace vostrel {

void LogLine(std::string_view program, std::string_view message) {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  std::printf("[%04d-%02u-%02u %02d:%02d:%02d.%03dZ] %.*s: %.*s\n", static_cast<int>(date.year()),
              static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
              static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
              static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()),
              static_cast<int>(program.size()), program.data(), static_cast<int>(message.size()), message.data());
  std::fflush(stdout);
}

}  // namespace vostrel
