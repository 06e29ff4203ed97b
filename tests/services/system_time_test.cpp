#include "services/system_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/system_info.h"

TEST(FormatSystemTimeTest, DayFirstWithColonBeforeMilliseconds) {
  struct Case {
    SystemTime time;
    std::u16string expected;
  };
  auto make = [](int year, int month, int day, int hour, int minute, int second, int ms) {
    SystemTime t;
    t.wYear = static_cast<std::uint16_t>(year);
    t.wMonth = static_cast<std::uint16_t>(month);
    t.wDay = static_cast<std::uint16_t>(day);
    t.wHour = static_cast<std::uint16_t>(hour);
    t.wMinute = static_cast<std::uint16_t>(minute);
    t.wSecond = static_cast<std::uint16_t>(second);
    t.wMilliseconds = static_cast<std::uint16_t>(ms);
    return t;
  };
  const Case cases[] = {
      {make(2024, 3, 5, 14, 7, 9, 45), u"05.03.2024 14:07:09:045"},
      {make(1999, 12, 31, 23, 59, 59, 999), u"31.12.1999 23:59:59:999"},
      {make(2000, 1, 1, 0, 0, 0, 0), u"01.01.2000 00:00:00:000"},
      {make(2026, 7, 9, 8, 6, 4, 7), u"09.07.2026 08:06:04:007"},
      {make(987, 10, 10, 10, 10, 10, 100), u"10.10.0987 10:10:10:100"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSystemTime(c.time), c.expected);
}

TEST(CurrentSystemTimeTest, IsUtcNotLocalTime) {
  // A zone far from UTC, so that local time would differ in the hour or the day.
  ASSERT_TRUE(platform::SetEnvironmentValue("TZ", "Pacific/Kiritimati"));
  tzset();
  const std::time_t before = std::time(nullptr);
  const SystemTime now = CurrentSystemTime();
  const std::time_t after = std::time(nullptr);

  auto matches = [&](std::time_t t) {
    std::tm utc{};
    if (!platform::UtcCalendarTime(t, utc)) return false;
    return now.wYear == utc.tm_year + 1900 && now.wMonth == utc.tm_mon + 1 && now.wDay == utc.tm_mday &&
           now.wHour == utc.tm_hour && now.wMinute == utc.tm_min && now.wDayOfWeek == utc.tm_wday;
  };
  EXPECT_TRUE(matches(before) || matches(after));
  EXPECT_LT(now.wMilliseconds, 1000);
  EXPECT_LT(now.wSecond, 61);
}
