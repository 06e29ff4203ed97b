// A holder stopped (SIGSTOP, Ctrl+Z, a debugger) while it holds an object's short exclusive lock, the one
// taken to remove the object: every open of the name fails soon with kBusy instead of waiting for it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "linux/other_account.h"
#include "linux/planted_file.h"
#include "linux/watchdog.h"
#include "platform/event.h"
#include "platform/linux/event_native.h"
#include "platform/linux/object_path.h"
#include "platform/shared_segment.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using platform::Error;
using platform::linux_backend::ObjectKind;
using platform::linux_backend::ObjectPath;

constexpr char16_t kLockedName[] = u"Global\\Locked";

using LockedObjectTest = IsolatedObjectsTest;

TEST_F(LockedObjectTest, StoppedExclusiveHolderMakesOpensBusyNotBlocked) {
  // The files as a creator of this account left them, now held exclusively by a stopped process.
  PlantedFile segment_file;
  PlantedFile event_file;
  std::string why;
  const PlantOptions segment{.size = 4096, .lock = HeldLock::kExclusive, .stopped = true};
  const PlantOptions event{
      .size = sizeof(platform::linux_backend::EventBlock), .lock = HeldLock::kExclusive, .stopped = true};
  ASSERT_TRUE(segment_file.Plant(ObjectPath(ObjectKind::kSegment, kLockedName), OwnAccount(), segment, &why)) << why;
  ASSERT_TRUE(event_file.Plant(ObjectPath(ObjectKind::kEvent, kLockedName), OwnAccount(), event, &why)) << why;

  const struct {
    const char* what;
    std::function<bool(Error*)> open;
  } opens[] = {
      {"SharedSegment::Exists", [](Error* e) { return platform::SharedSegment::Exists(kLockedName, e); }},
      {"SharedSegment::CreateOrOpen",
       [](Error* e) { return platform::SharedSegment::CreateOrOpen(kLockedName, 4096, nullptr, e).IsValid(); }},
      {"Event::Open", [](Error* e) { return platform::Event::Open(kLockedName, e).IsValid(); }},
      {"Event::CreateOrOpen",
       [](Error* e) {
         return platform::Event::CreateOrOpen(kLockedName, platform::ResetMode::kManual, false, nullptr, e).IsValid();
       }},
  };
  Watchdog watchdog;
  for (const auto& open : opens) {
    Error error = Error::kNone;
    EXPECT_FALSE(open.open(&error)) << open.what;
    EXPECT_EQ(error, Error::kBusy) << open.what << ": " << platform::ErrorName(error);
  }
  // Busy is no reason to take the object away from its holder.
  struct stat info {};
  EXPECT_EQ(stat(ObjectPath(ObjectKind::kSegment, kLockedName).c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, segment_file.info().st_ino);

  // Once the holder is gone, its leftover is stale and the name is free again.
  segment_file.KillHolder();
  bool existed = true;
  EXPECT_TRUE(platform::SharedSegment::CreateOrOpen(kLockedName, 4096, &existed).IsValid());
  EXPECT_FALSE(existed);
}

}  // namespace

}  // namespace vostrel
