// What stands under an object's name and is not ours: another account's file (planted before we open the
// name, or left by that account's killed process), or something that is no regular file. Root too refuses
// all of it, without waiting on any lock, never touches it, and can say whose it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "linux/other_account.h"
#include "linux/planted_file.h"
#include "linux/watchdog.h"
#include "platform/event.h"
#include "platform/linux/object_path.h"
#include "platform/object_diagnostics.h"
#include "platform/shared_segment.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using platform::Error;
using platform::linux_backend::ObjectKind;
using platform::linux_backend::ObjectPath;

constexpr char16_t kPlantedName[] = u"Global\\Planted";

struct ForeignCase {
  const char* what;
  bool other_account;
  FileType type;
  mode_t mode;
  HeldLock lock;
  Error expected;
  const char* kind_described;
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.what; }

class ForeignObjectTest : public IsolatedObjectsTest, public ::testing::WithParamInterface<ForeignCase> {
 protected:
  void TearDown() override {
    if (!target_.empty()) unlink(target_.c_str());
    IsolatedObjectsTest::TearDown();
  }

  // A file of root's (or ours) that an object opened through a symbolic link would be.
  std::string MakeLinkTarget() {
    char name[] = "/tmp/vostrel-link-target-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    target_ = name;
    return target_;
  }

  std::string target_;
};

TEST_P(ForeignObjectTest, RefusedAtOnceUntouchedAndDescribed) {
  const ForeignCase& c = GetParam();
  Account account = OwnAccount();
  if (c.other_account) {
    std::string why;
    std::optional<Account> other = OtherAccount(&why);
    if (!other) GTEST_SKIP() << why;
    account = *other;
  }
  PlantOptions options{.type = c.type, .mode = c.mode, .size = 4096, .lock = c.lock};
  if (c.type == FileType::kSymlink) options.target = MakeLinkTarget();

  const std::string segment_path = ObjectPath(ObjectKind::kSegment, kPlantedName);
  const std::string event_path = ObjectPath(ObjectKind::kEvent, kPlantedName);
  PlantedFile segment_file;
  PlantedFile event_file;
  std::string why;
  ASSERT_TRUE(segment_file.Plant(segment_path, account, options, &why)) << why;
  ASSERT_TRUE(event_file.Plant(event_path, account, options, &why)) << why;

  {
    Watchdog watchdog;
    Error error = Error::kNone;
    EXPECT_FALSE(platform::SharedSegment::Exists(kPlantedName, &error));
    EXPECT_EQ(error, c.expected) << "SharedSegment::Exists: " << platform::ErrorName(error);
    error = Error::kNone;
    EXPECT_FALSE(platform::SharedSegment::CreateOrOpen(kPlantedName, 4096, nullptr, &error).IsValid());
    EXPECT_EQ(error, c.expected) << "SharedSegment::CreateOrOpen: " << platform::ErrorName(error);
    error = Error::kNone;
    EXPECT_FALSE(platform::Event::Open(kPlantedName, &error).IsValid());
    EXPECT_EQ(error, c.expected) << "Event::Open: " << platform::ErrorName(error);
    error = Error::kNone;
    EXPECT_FALSE(
        platform::Event::CreateOrOpen(kPlantedName, platform::ResetMode::kManual, false, nullptr, &error).IsValid());
    EXPECT_EQ(error, c.expected) << "Event::CreateOrOpen: " << platform::ErrorName(error);
  }

  // The planted files are where they were, as they were: not removed as stale, replaced or allocated.
  for (const auto* planted : {&segment_file, &event_file}) {
    const std::string& path = planted == &segment_file ? segment_path : event_path;
    struct stat now {};
    ASSERT_EQ(lstat(path.c_str(), &now), 0) << path;
    EXPECT_EQ(now.st_ino, planted->info().st_ino) << path;
    EXPECT_EQ(now.st_uid, account.uid) << path;
    EXPECT_EQ(now.st_mode, planted->info().st_mode) << path;
    EXPECT_EQ(now.st_blocks, planted->info().st_blocks) << path;
  }

  // The user learns what is in the way and whose it is.
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", c.type == FileType::kSymlink ? 0777u : static_cast<unsigned>(c.mode));
  const std::string owner = account.name.empty()
                                ? "uid " + std::to_string(account.uid)
                                : "account " + account.name + " (uid " + std::to_string(account.uid) + ")";
  EXPECT_EQ(platform::DescribeNamedObject(platform::ObjectType::kSegment, kPlantedName),
            std::string(c.kind_described) + " " + segment_path + ", owned by " + owner + ", mode " + mode);
  EXPECT_EQ(platform::DescribeNamedObject(platform::ObjectType::kEvent, kPlantedName),
            std::string(c.kind_described) + " " + event_path + ", owned by " + owner + ", mode " + mode);
}

constexpr bool kOther = true;
constexpr bool kOwn = false;

INSTANTIATE_TEST_SUITE_P(
    UnderOurName, ForeignObjectTest,
    ::testing::Values(
        ForeignCase{"another account's private file", kOther, FileType::kRegular, 0600, HeldLock::kNone,
                    Error::kAccessDenied, "file"},
        ForeignCase{"another account's file open to all", kOther, FileType::kRegular, 0644, HeldLock::kNone,
                    Error::kAccessDenied, "file"},
        // Held as a live object would be: opening it would hand our data to that account.
        ForeignCase{"another account's file held shared", kOther, FileType::kRegular, 0600, HeldLock::kShared,
                    Error::kAccessDenied, "file"},
        // Refused before any lock is taken: waiting for this lock would last as long as that account wants.
        ForeignCase{"another account's file held exclusively", kOther, FileType::kRegular, 0600, HeldLock::kExclusive,
                    Error::kAccessDenied, "file"},
        ForeignCase{"another account's directory", kOther, FileType::kDirectory, 0755, HeldLock::kNone,
                    Error::kIncompatible, "directory"},
        ForeignCase{"another account's FIFO", kOther, FileType::kFifo, 0666, HeldLock::kNone, Error::kIncompatible,
                    "FIFO"},
        ForeignCase{"another account's symbolic link to our file", kOther, FileType::kSymlink, 0, HeldLock::kNone,
                    Error::kIncompatible, "symbolic link"},
        ForeignCase{"own file open to all", kOwn, FileType::kRegular, 0644, HeldLock::kShared, Error::kAccessDenied,
                    "file"},
        ForeignCase{"own directory", kOwn, FileType::kDirectory, 0700, HeldLock::kNone, Error::kIncompatible,
                    "directory"},
        // Opening a FIFO is not harmless (it may wait for a writer); it is judged without being opened.
        ForeignCase{"own FIFO", kOwn, FileType::kFifo, 0600, HeldLock::kNone, Error::kIncompatible, "FIFO"},
        ForeignCase{"own symbolic link to own file", kOwn, FileType::kSymlink, 0, HeldLock::kNone, Error::kIncompatible,
                    "symbolic link"}),
    [](const ::testing::TestParamInfo<ForeignCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace

}  // namespace vostrel
