#include "sim/console_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/system_info.h"

void LogLine(std::string_view program, std::string_view message) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  platform::UtcCalendarTime(seconds, utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
  std::printf("[%s.%03dZ] %.*s: %.*s\n", stamp, static_cast<int>(millis), static_cast<int>(program.size()),
              program.data(), static_cast<int>(message.size()), message.data());
  std::fflush(stdout);
}
