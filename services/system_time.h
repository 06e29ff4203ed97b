#pragma once
// The system time in UTC, split into its calendar fields, and its text for the dialog.

#include <chrono>
#include <cstdint>
#include <string>

namespace vostrel {

struct SystemTime {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;      // 1 to 12
  std::uint16_t wDayOfWeek = 0;  // 0 = Sunday
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
};

// The current time in UTC.
SystemTime CurrentSystemTime();

// `instant` as UTC calendar fields.
SystemTime SystemTimeAt(std::chrono::sys_time<std::chrono::milliseconds> instant);

// "DD.MM.YYYY hh:mm:ss:mmm", for example 05.03.2024 14:07:09:045; no time zone is shown.
std::u16string FormatSystemTime(const SystemTime& time);

}  // namespace vostrel
