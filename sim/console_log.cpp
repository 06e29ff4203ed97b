/*
 * Stamps each log line with the system clock in UTC at millisecond precision, prefixes the program
 * name, and passes the whole line to the platform's standard-stream writer in one call.
 */
#include "sim/console_log.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/standard_stream.h"

namespace vostrel {

void LogLine(std::string_view program, std::string_view message) {
  using namespace std::chrono;
  // Truncating to milliseconds first keeps subseconds at 0 to 999, the range %03d prints.
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  // The stamp is 27 characters for a four-digit year, for example "[2024-03-05 14:07:09.045Z] ",
  // which fits in 40 bytes.
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "[%04d-%02u-%02u %02d:%02d:%02d.%03dZ] ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  std::string line = stamp;
  line.append(program).append(": ").append(message).append("\n");
  // A reader that stops reading holds the simulator only until it is asked to stop.
  platform::WriteStandardStream(platform::StandardStream::kOutput, line);
}

}  // namespace vostrel
