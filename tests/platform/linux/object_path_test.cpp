// Where named objects live on Linux, and that their files show the promised access and lifetime.
#include "platform/linux/object_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/event.h"
#include "platform/linux/sha256.h"
#include "platform/object_name.h"
#include "platform/shared_segment.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using platform::linux_backend::ObjectKind;
using platform::linux_backend::ObjectPath;

TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(platform::linux_backend::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(platform::linux_backend::Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks after padding.
  EXPECT_EQ(platform::linux_backend::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(platform::linux_backend::Sha256Hex(std::string(1000, 'a')),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(ObjectPathTest, DifferentNamesNeverShareAFile) {
  unsetenv(platform::kObjectPrefixVariable);
  const std::u16string names[] = {
      u"Global\\A",
      u"A",
      u"Global\\a",
      u"Global\\A/B",
      u"Global\\A%2FB",
      u"Global\\A.B",
      u"Global\\A B",
      u"Global\\\x00e4",
      u"Global\\%C3%A4",
      std::u16string(u"Global\\\xD800"),
      std::u16string(u"Global\\%uD800"),
      u"Global\\" + std::u16string(240, u'x') + u"1",
      u"Global\\" + std::u16string(240, u'x') + u"2",
  };
  std::set<std::string> paths;
  for (const std::u16string& name : names) {
    const std::string path = ObjectPath(ObjectKind::kSegment, name);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(path.starts_with("/dev/shm/vostrel.seg."));
    const std::string file = path.substr(std::string("/dev/shm/").size());
    EXPECT_LE(file.size(), 255u);
    EXPECT_EQ(file.find('/'), std::string::npos);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), std::size(names));
  EXPECT_NE(ObjectPath(ObjectKind::kSegment, u"Global\\A"), ObjectPath(ObjectKind::kEvent, u"Global\\A"));
  EXPECT_EQ(ObjectPath(ObjectKind::kSegment, u"Local\\A"), ObjectPath(ObjectKind::kSegment, u"A"));

  // A prefix holding the separator cannot make one name look like another.
  setenv(platform::kObjectPrefixVariable, "p.g", 1);
  const std::string dotted = ObjectPath(ObjectKind::kSegment, u"Global\\A");
  setenv(platform::kObjectPrefixVariable, "p", 1);
  EXPECT_NE(dotted, ObjectPath(ObjectKind::kSegment, u"g.A"));
  unsetenv(platform::kObjectPrefixVariable);
}

class ObjectFileTest : public IsolatedObjectsTest {
 protected:
  ObjectFileTest()
      : IsolatedObjectsTest({.segments = {u"Global\\Seg", u"Global\\Squatted", u"Global\\Leftover"},
                             .events = {u"Global\\Evt", u"Global\\Seg"}}) {}
};

// How many descriptors of object files a program started now has: ls shows its own open descriptors.
int InheritedObjectDescriptors() {
  platform::ChildProcess ls;
  std::string listing;
  if (!ls.Start("/bin/ls", {"-l", "/proc/self/fd"}, platform::kNoInput) || !ls.ReadToEnd(listing) || ls.Wait() != 0) {
    return -1;
  }
  int count = 0;
  for (std::size_t at = listing.find("/dev/shm/vostrel."); at != std::string::npos;
       at = listing.find("/dev/shm/vostrel.", at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(ObjectFileTest, FilesAreOwnerOnlyAndDescriptorsCloseOnExec) {
  platform::SharedSegment segment = platform::SharedSegment::CreateOrOpen(u"Global\\Seg", 64);
  platform::Event event = platform::Event::CreateOrOpen(u"Global\\Evt", platform::ResetMode::kManual, false);
  ASSERT_TRUE(segment.IsValid());
  ASSERT_TRUE(event.IsValid());
  for (const std::string& path :
       {ObjectPath(ObjectKind::kSegment, u"Global\\Seg"), ObjectPath(ObjectKind::kEvent, u"Global\\Evt")}) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << path;
    EXPECT_EQ(info.st_uid, geteuid()) << path;
  }
  // A program started now inherits none of them.
  EXPECT_EQ(InheritedObjectDescriptors(), 0);
}

TEST_F(ObjectFileTest, UmaskDoesNotChangeTheAccess) {
  const mode_t old_mask = umask(0277);
  platform::SharedSegment segment = platform::SharedSegment::CreateOrOpen(u"Global\\Seg", 64);
  umask(old_mask);
  ASSERT_TRUE(segment.IsValid());
  struct stat info {};
  ASSERT_EQ(stat(ObjectPath(ObjectKind::kSegment, u"Global\\Seg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Each object is a file of its own size and kind: an existing segment keeps its size whatever an opener
// asks for, and a segment and an event never meet under one name.
TEST_F(ObjectFileTest, ExistingSegmentKeepsItsSizeAndKindsStayApart) {
  bool existed = true;
  platform::SharedSegment created = platform::SharedSegment::CreateOrOpen(u"Global\\Seg", 100, &existed);
  ASSERT_TRUE(created.IsValid());
  EXPECT_FALSE(existed);
  for (const std::size_t asked : {std::size_t{10}, std::size_t{4000}}) {
    platform::SharedSegment opened = platform::SharedSegment::CreateOrOpen(u"Global\\Seg", asked, &existed);
    ASSERT_TRUE(opened.IsValid());
    EXPECT_TRUE(existed);
    EXPECT_EQ(opened.size(), 100u) << "the mapping ends where the segment ends";
  }
  platform::Event event = platform::Event::CreateOrOpen(u"Global\\Seg", platform::ResetMode::kManual, false, &existed);
  ASSERT_TRUE(event.IsValid());
  EXPECT_FALSE(existed);
}

// A file under the name that others may open, or that another account owns, is never used: the segment
// would carry the user's password to them.
TEST_F(ObjectFileTest, ObjectsOpenToOthersAreRefused) {
  const std::string path = ObjectPath(ObjectKind::kSegment, u"Global\\Squatted");
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 4000), 0);
  ASSERT_EQ(fchmod(fd, 0644), 0);
  close(fd);

  platform::Error error = platform::Error::kNone;
  EXPECT_FALSE(platform::SharedSegment::CreateOrOpen(u"Global\\Squatted", 4000, nullptr, &error).IsValid());
  EXPECT_EQ(error, platform::Error::kAccessDenied);
  EXPECT_FALSE(platform::SharedSegment::Exists(u"Global\\Squatted", &error));
  EXPECT_EQ(error, platform::Error::kAccessDenied);

  if (geteuid() == 0) {
    // Root uses only its own objects (linux/foreign_object_test.cpp), and none that others may open.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(platform::SharedSegment::CreateOrOpen(u"Global\\Squatted", 4000).IsValid());
  }
  unlink(path.c_str());
}

// What a holder that died leaves in /dev/shm: the file, without a lock on it.
TEST_F(ObjectFileTest, LeftoverFileOfADeadHolderIsNotFound) {
  const std::string path = ObjectPath(ObjectKind::kSegment, u"Global\\Leftover");
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 4000), 0);
  ASSERT_EQ(write(fd, "<old/>", 6), 6);
  close(fd);

  EXPECT_FALSE(platform::SharedSegment::Exists(u"Global\\Leftover"));
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the probe removes what it found stale";
}

}  // namespace

}  // namespace vostrel
