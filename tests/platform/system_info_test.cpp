// The small facts of the system that portable code asks for, and the account the simulated driver
// publishes.
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/current_account.h"

namespace {

TEST(SystemInfoTest, UtcCalendarTimeOfKnownInstants) {
  const struct {
    std::time_t seconds;
    int year, month, day, hour, minute, second, weekday;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0, 0, 4},
      {951782400, 2000, 2, 29, 0, 0, 0, 2},           // a leap day
      {2147483648, 2038, 1, 19, 3, 14, 8, 2},         // past 32-bit seconds
      {4102444799, 2099, 12, 31, 23, 59, 59, 4},
  };
  for (const auto& c : cases) {
    std::tm utc{};
    ASSERT_TRUE(platform::UtcCalendarTime(c.seconds, utc)) << c.seconds;
    EXPECT_EQ(utc.tm_year + 1900, c.year) << c.seconds;
    EXPECT_EQ(utc.tm_mon + 1, c.month) << c.seconds;
    EXPECT_EQ(utc.tm_mday, c.day) << c.seconds;
    EXPECT_EQ(utc.tm_hour, c.hour) << c.seconds;
    EXPECT_EQ(utc.tm_min, c.minute) << c.seconds;
    EXPECT_EQ(utc.tm_sec, c.second) << c.seconds;
    EXPECT_EQ(utc.tm_wday, c.weekday) << c.seconds;
  }
}

TEST(SystemInfoTest, RandomBytesFillTheWholeBuffer) {
  // Zeros at both ends of a large buffer would mean a short fill; two draws that agree, no randomness.
  std::vector<unsigned char> large(1 << 20, 0);
  ASSERT_TRUE(platform::FillRandomBytes(large.data(), large.size()));
  int zero_head = 0, zero_tail = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    zero_head += large[i] == 0;
    zero_tail += large[large.size() - 1 - i] == 0;
  }
  EXPECT_LT(zero_head, 16);
  EXPECT_LT(zero_tail, 16);

  std::array<unsigned char, 32> first{}, second{};
  ASSERT_TRUE(platform::FillRandomBytes(first.data(), first.size()));
  ASSERT_TRUE(platform::FillRandomBytes(second.data(), second.size()));
  EXPECT_NE(first, second);
  EXPECT_TRUE(platform::FillRandomBytes(nullptr, 0));
}

TEST(SystemInfoTest, EnvironmentVariablesAreSetAndRemoved) {
  constexpr const char* kName = "VOSTREL_SYSTEM_INFO_TEST";
  ASSERT_TRUE(platform::SetEnvironmentValue(kName, "one value"));
  ASSERT_NE(std::getenv(kName), nullptr);
  EXPECT_STREQ(std::getenv(kName), "one value");
  ASSERT_TRUE(platform::SetEnvironmentValue(kName, "another"));
  EXPECT_STREQ(std::getenv(kName), "another");
  ASSERT_TRUE(platform::SetEnvironmentValue(kName, nullptr));
  EXPECT_EQ(std::getenv(kName), nullptr);
  EXPECT_TRUE(platform::SetEnvironmentValue(kName, nullptr)) << "removing what is not there is no failure";
}

TEST(SystemInfoTest, TheCurrentAccountHasANameAMachineAndAnIdentifier) {
  const platform::CurrentAccount account = platform::ReadCurrentAccount();
  EXPECT_FALSE(account.user_name.empty());
  EXPECT_FALSE(account.computer_name.empty());
  EXPECT_TRUE(account.sid.starts_with(u"S-1-")) << "a security identifier in its text form";
  EXPECT_GT(platform::CurrentProcessId(), 0);
}

}  // namespace
