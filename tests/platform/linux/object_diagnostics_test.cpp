// DescribeNamedObject on Linux: what lstat shows of the file under the name, in words a user can act on.
#include "platform/object_diagnostics.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "linux/other_account.h"
#include "linux/planted_file.h"
#include "platform/linux/object_path.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using platform::DescribeNamedObject;
using platform::InspectNamedObject;
using platform::NamedObjectInfo;
using platform::ObjectType;
using platform::linux_backend::ObjectKind;
using platform::linux_backend::ObjectPath;

// A single name serves every case; only the file kind under it changes from case to case.
constexpr char16_t kDescribedName[] = u"Global\\Described";

using ObjectDiagnosticsTest = IsolatedObjectsTest;

// The owner as the description is expected to show it: "account build (uid 1000)" when the uid has
// an account name, otherwise just "uid 1000".
std::string OwnOwner() {
  const Account own = OwnAccount();
  const std::string uid = "uid " + std::to_string(own.uid);
  return own.name.empty() ? uid : "account " + own.name + " (" + uid + ")";
}

// Each kind is described by kind, path, owner and four-digit octal mode; a symbolic link shows
// 0777 whatever it points at, here a target that does not exist.
TEST_F(ObjectDiagnosticsTest, DescribesWhatStandsUnderTheName) {
  const std::string path = ObjectPath(ObjectKind::kSegment, kDescribedName);
  const struct {
    PlantOptions options;
    const char* described;
    const char* mode;
  } cases[] = {
      {{.type = FileType::kRegular, .mode = 0640, .size = 100}, "file", "0640"},
      {{.type = FileType::kDirectory, .mode = 0700}, "directory", "0700"},
      {{.type = FileType::kFifo, .mode = 0604}, "FIFO", "0604"},
      {{.type = FileType::kSymlink, .target = "/nowhere"}, "symbolic link", "0777"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.described);
    PlantedFile planted;
    std::string why;
    // ASSERT ends the whole test at the first kind that cannot be planted, so later kinds go
    // untried.
    ASSERT_TRUE(planted.Plant(path, OwnAccount(), c.options, &why)) << why;
    EXPECT_EQ(DescribeNamedObject(ObjectType::kSegment, kDescribedName),
              std::string(c.described) + " " + path + ", owned by " + OwnOwner() + ", mode " + c.mode);
    // The event of the same name is another file, and there is none.
    EXPECT_EQ(DescribeNamedObject(ObjectType::kEvent, kDescribedName), "");
  }
}

// With nothing under the name, the description is the empty string.
TEST_F(ObjectDiagnosticsTest, NothingToTellIsEmpty) {
  EXPECT_EQ(DescribeNamedObject(ObjectType::kSegment, kDescribedName), "");
  EXPECT_EQ(DescribeNamedObject(ObjectType::kEvent, u"Global\\"), "") << "an invalid name has no file";
}

// Only root can give a file to an arbitrary uid, so other accounts skip this test.
TEST_F(ObjectDiagnosticsTest, OwnerWithoutAccountIsShownByUid) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to a uid without an account";
  const std::string path = ObjectPath(ObjectKind::kEvent, kDescribedName);
  PlantedFile planted;
  std::string why;
  ASSERT_TRUE(planted.Plant(path, OwnAccount(), {.mode = 0600}, &why)) << why;
  // The test expects no account to carry this uid; if one did, the description would include its
  // name and the expectation would fail.
  constexpr uid_t kNobodysUid = 3999999;
  ASSERT_EQ(lchown(path.c_str(), kNobodysUid, kNobodysUid), 0);
  EXPECT_EQ(DescribeNamedObject(ObjectType::kEvent, kDescribedName),
            "file " + path + ", owned by uid " + std::to_string(kNobodysUid) + ", mode 0600");
  // Apart, for JSON: no name, and the uid as the id.
  const NamedObjectInfo info = InspectNamedObject(ObjectType::kEvent, kDescribedName);
  // InspectNamedObject gives the same facts as fields: an empty owner_name and the decimal uid as
  // owner_id.
  EXPECT_EQ(info.owner_name, "");
  EXPECT_EQ(info.owner_id, std::to_string(kNobodysUid));
}

}  // namespace

}  // namespace vostrel
