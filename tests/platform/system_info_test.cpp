// The small facts of the system that portable code asks for, and the account the simulated driver
// publishes.
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/current_account.h"

namespace vostrel {

namespace {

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

}  // namespace vostrel
