// The whole figures of an ended child's usage, as Linux tells them (and Windows does, but not Wine, which
// keeps an ended process's processor time only in part and its memory not at all).
#include <gtest/gtest.h>

#include <chrono>

#include "platform_helper.h"
#include "tests/support/child_process.h"

namespace vostrel {

namespace {

TEST(ChildUsageLinuxTest, AChildThatSpunHasItsWholeProcessorTimeAndItsMemory) {
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start(PlatformHelper(), {"spin", "200"}, platform::kNoInput));
  platform::ChildUsage usage;
  ASSERT_EQ(child.Wait(&usage), 0);
  EXPECT_GE(usage.user_cpu + usage.system_cpu, std::chrono::milliseconds(200));
  EXPECT_GT(usage.peak_memory_kib, 0);
}

}  // namespace

}  // namespace vostrel
