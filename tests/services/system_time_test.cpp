/*
 * Tests three routines. FormatSystemTime writes a SystemTime as day.month.year
 * hour:minute:second:milliseconds, with every field zero-padded. SystemTimeAt splits a millisecond
 * time point into calendar fields and a weekday. CurrentSystemTime is checked against SystemTimeAt
 * of clock readings taken just before and after it. The last test sets TZ and leaves it set for
 * the rest of the process.
 */
#include "services/system_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <tuple>

#include "platform/system_info.h"
#include "textutil/utf_convert.h"

namespace vostrel {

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
  // The year 987 becomes "0987" and 7 ms becomes "007", so the year is padded to four digits and
  // milliseconds to three.
  const Case cases[] = {
      {make(2024, 3, 5, 14, 7, 9, 45), u"05.03.2024 14:07:09:045"},
      {make(1999, 12, 31, 23, 59, 59, 999), u"31.12.1999 23:59:59:999"},
      {make(2000, 1, 1, 0, 0, 0, 0), u"01.01.2000 00:00:00:000"},
      {make(2026, 7, 9, 8, 6, 4, 7), u"09.07.2026 08:06:04:007"},
      {make(987, 10, 10, 10, 10, 10, 100), u"10.10.0987 10:10:10:100"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSystemTime(c.time), c.expected);
}

TEST(SystemTimeAtTest, CalendarFieldsOfKnownInstants) {
  using std::chrono::milliseconds;
  const struct {
    const char* label;
    std::int64_t ms;
    // Weekdays count from Sunday as 0, so the epoch, a Thursday, is 4. The case at -1 ms must land
    // on 1969-12-31 23:59:59.999, so the split rounds down rather than toward zero. 2147483648999
    // ms is 2^31 seconds plus 999 ms.
    int year, month, day, hour, minute, second, millisecond, weekday;
  } cases[] = {
      {"the epoch", 0, 1970, 1, 1, 0, 0, 0, 0, 4},
      {"a leap day", 951782400123, 2000, 2, 29, 0, 0, 0, 123, 2},
      {"past 32-bit seconds", 2147483648999, 2038, 1, 19, 3, 14, 8, 999, 2},
      {"last millisecond of a century", 4102444799999, 2099, 12, 31, 23, 59, 59, 999, 4},
      {"before the epoch", -1, 1969, 12, 31, 23, 59, 59, 999, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const SystemTime t = SystemTimeAt(std::chrono::sys_time<milliseconds>(milliseconds(c.ms)));
    EXPECT_EQ(t.wYear, c.year);
    EXPECT_EQ(t.wMonth, c.month);
    EXPECT_EQ(t.wDay, c.day);
    EXPECT_EQ(t.wHour, c.hour);
    EXPECT_EQ(t.wMinute, c.minute);
    EXPECT_EQ(t.wSecond, c.second);
    EXPECT_EQ(t.wMilliseconds, c.millisecond);
    EXPECT_EQ(t.wDayOfWeek, c.weekday);
  }
}

TEST(CurrentSystemTimeTest, IsUtcNotLocalTime) {
  // A zone far from UTC, so that local time would differ in the hour or the day.
  ASSERT_TRUE(platform::SetEnvironmentValue("TZ", "Pacific/Kiritimati"));
  // tzset makes the C library reread TZ now, so any use of local time would show the far zone.
  tzset();
  using namespace std::chrono;
  // Both readings are cast to milliseconds, the SystemTime's own grain, so the bounds and `now`
  // compare alike.
  const auto before = time_point_cast<milliseconds>(system_clock::now());
  const SystemTime now = CurrentSystemTime();
  const auto after = time_point_cast<milliseconds>(system_clock::now());

  // The fields in the order of time: `now` lies between the UTC fields of the readings around it.
  const auto key = [](const SystemTime& t) {
    // Tuples compare field by field, year first, so this order matches the order of time.
    return std::tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  };
  const SystemTime earliest = SystemTimeAt(before);
  const SystemTime latest = SystemTimeAt(after);
  EXPECT_LE(key(earliest), key(now)) << WideToUtf8(FormatSystemTime(now));
  EXPECT_LE(key(now), key(latest)) << WideToUtf8(FormatSystemTime(now));
  // A midnight between the readings can change the weekday, so either bound's weekday is accepted.
  EXPECT_TRUE(now.wDayOfWeek == earliest.wDayOfWeek || now.wDayOfWeek == latest.wDayOfWeek);
}

}  // namespace vostrel
