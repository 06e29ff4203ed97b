#pragma once
// A fixture that gives each test its own object name prefix, so that tests running at once never meet
// each other's objects.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/object_name.h"
#include "platform/system_info.h"

namespace vostrel {

class ObjectPrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    }
    prefix_ = "vw" + std::to_string(platform::CurrentProcessId()) + "-" + name;
    ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix_.c_str()));
  }
  void TearDown() override { platform::SetEnvironmentValue(platform::kObjectPrefixVariable, nullptr); }

  std::string prefix_;
};

}  // namespace vostrel
