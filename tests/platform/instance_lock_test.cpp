// Instance locks: one process at a time holds a name, and the system frees it however the holder ends.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "platform_helper.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

constexpr std::u16string_view kLockName = u"Global\\InstanceLockTest";

using InstanceLockTest = IsolatedObjectsTest;

// Starts a helper that tries the lock and returns its first line: "ready" (it holds it) or "busy".
std::string StartHolder(platform::ChildProcess& holder) {
  std::string line;
  if (!holder.Start(PlatformHelper(), {"hold-lock", "Global\\InstanceLockTest"}) || !holder.ReadLine(line)) return {};
  return line;
}

TEST_F(InstanceLockTest, AHeldLockIsBusyForOthersAndFreeOnceItsHolderEndsHoweverItEnds) {
  const struct {
    const char* name;
    bool killed;
  } endings[] = {{"the holder lets go and ends", false}, {"the holder is killed", true}};
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.name);
    platform::ChildProcess holder;
    ASSERT_EQ(StartHolder(holder), "ready");
    platform::Error error = platform::Error::kNone;
    EXPECT_FALSE(platform::InstanceLock::TryAcquire(kLockName, &error).IsValid());
    EXPECT_EQ(error, platform::Error::kBusy);
    if (ending.killed) {
      holder.KillHard();
    } else {
      holder.CloseInput();
    }
    EXPECT_EQ(holder.Wait(), ending.killed ? platform::kKilledExitCode : 0);

    platform::InstanceLock lock = platform::InstanceLock::TryAcquire(kLockName, &error);
    ASSERT_TRUE(lock.IsValid()) << platform::ErrorName(error);
    platform::ChildProcess refused;
    EXPECT_EQ(StartHolder(refused), "busy");
    EXPECT_EQ(refused.Wait(), 3);
    lock = platform::InstanceLock();
    platform::ChildProcess next;
    EXPECT_EQ(StartHolder(next), "ready") << "a lock let go of is free";
  }
}

TEST_F(InstanceLockTest, AnInvalidNameIsRefused) {
  platform::Error error = platform::Error::kNone;
  EXPECT_FALSE(platform::InstanceLock::TryAcquire(u"Global\\", &error).IsValid());
  EXPECT_EQ(error, platform::Error::kInvalidName);
}

}  // namespace

}  // namespace vostrel
