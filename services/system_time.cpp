/*
 * Splits a system-clock instant into UTC calendar fields with the <chrono> calendar types, and
 * formats those fields as day-first text. CurrentSystemTime passes the current time, truncated to
 * milliseconds, through SystemTimeAt.
 */
#include "services/system_time.h"

#include <chrono>

#include "textutil/format_text.h"

namespace vostrel {

SystemTime CurrentSystemTime() {
  return SystemTimeAt(std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

SystemTime SystemTimeAt(std::chrono::sys_time<std::chrono::milliseconds> instant) {
  using namespace std::chrono;
  // floor, unlike a cast, keeps instants before 1970 on the day they fall in, so the time since
  // midnight is never negative.
  const auto day = floor<days>(instant);
  const year_month_day date(day);
  const hh_mm_ss time_of_day(instant - day);
  SystemTime time;
  time.wYear = static_cast<std::uint16_t>(static_cast<int>(date.year()));
  time.wMonth = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
  // c_encoding counts Sunday as 0, which matches wDayOfWeek.
  time.wDayOfWeek = static_cast<std::uint16_t>(weekday(day).c_encoding());
  time.wDay = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
  time.wHour = static_cast<std::uint16_t>(time_of_day.hours().count());
  time.wMinute = static_cast<std::uint16_t>(time_of_day.minutes().count());
  time.wSecond = static_cast<std::uint16_t>(time_of_day.seconds().count());
  // At millisecond precision this is 0 to 999; for example, 09.045 s gives 45, which the formatter
  // prints as 045.
  time.wMilliseconds = static_cast<std::uint16_t>(time_of_day.subseconds().count());
  return time;
}

std::u16string FormatSystemTime(const SystemTime& time) {
  return FormatText(u"%02d.%02d.%04d %02d:%02d:%02d:%03d", std::int32_t{time.wDay}, std::int32_t{time.wMonth},
                    std::int32_t{time.wYear}, std::int32_t{time.wHour}, std::int32_t{time.wMinute},
                    std::int32_t{time.wSecond}, std::int32_t{time.wMilliseconds});
}

}  // namespace vostrel
