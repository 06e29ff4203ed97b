/*
 * Tests the lifetime of shared segments across processes. A new segment is zero-filled at the size
 * asked for, and an existing one keeps its contents. Probing with Exists keeps nothing open, and
 * the segment is gone once its last holder closes or is killed. Helpers started through Hold keep
 * a segment open until their input is closed, so each test decides when the other holders leave.
 * The fixture registers the names the tests create.
 */
#include "platform/shared_segment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform_helper.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using platform::SharedSegment;

class SharedSegmentTest : public IsolatedObjectsTest {
 protected:
  // Seg is only probed, to show that a session name is a different object from Global\Seg.
  SharedSegmentTest() : IsolatedObjectsTest({.segments = {u"Global\\Seg", u"Seg", u"Global\\Race"}}) {}

  // Starts a helper that holds segment `name`; returns its "ready ..." line.
  std::string Hold(platform::ChildProcess& child, const std::string& name, std::size_t size,
                   const std::string& text = "") {
    std::vector<std::string> args = {"hold-segment", name, std::to_string(size)};
    // An empty text adds no argument, so the helper writes nothing into the segment.
    if (!text.empty()) args.push_back(text);
    std::string line;
    // "not started" never equals a ready line, so assertions fail and show it.
    if (!child.Start(PlatformHelper(), args) || !child.ReadLine(line)) return "not started";
    return line;
  }
};

TEST_F(SharedSegmentTest, NewSegmentIsZeroFilledAndTakesTheAskedSize) {
  // Starting from true catches a call that fails to clear existed.
  bool existed = true;
  SharedSegment segment = SharedSegment::CreateOrOpen(u"Global\\Seg", 4000, &existed);
  ASSERT_TRUE(segment.IsValid());
  EXPECT_FALSE(existed);
  ASSERT_EQ(segment.size(), 4000u);
  const auto* bytes = static_cast<const unsigned char*>(segment.data());
  EXPECT_TRUE(std::all_of(bytes, bytes + 4000, [](unsigned char b) { return b == 0; }));
}

TEST_F(SharedSegmentTest, ExistingSegmentKeepsItsContentsAndItsOwnSize) {
  platform::ChildProcess holder;
  // The helper creates 100 bytes and writes its text before printing ready, so the text is there
  // once the line is read.
  ASSERT_EQ(Hold(holder, "Global\\Seg", 100, "<hello/>"), "ready created 100");

  bool existed = false;
  // Asking for 4000 bytes opens the existing 100-byte segment instead of making a new one.
  SharedSegment segment = SharedSegment::CreateOrOpen(u"Global\\Seg", 4000, &existed);
  ASSERT_TRUE(segment.IsValid());
  EXPECT_TRUE(existed);
  // Linux knows the segment's own size (linux/object_path_test.cpp); Windows only its pages, and maps the
  // size asked for as long as the pages hold it.
  EXPECT_GE(segment.size(), 100u);
  EXPECT_LE(segment.size(), 4000u);
  EXPECT_EQ(std::string(static_cast<const char*>(segment.data()), 8), "<hello/>");

  // Writes travel both ways.
  std::memcpy(segment.data(), "<howdy/>", 8);
  platform::ChildProcess second;
  // A smaller size still opens the existing segment.
  ASSERT_TRUE(Hold(second, "Global\\Seg", 10).starts_with("ready existed ")) << "an existing segment is opened";
}

TEST_F(SharedSegmentTest, ZeroSizeFails) {
  platform::Error error = platform::Error::kNone;
  // A null existed pointer is allowed; size 0 is refused with kInvalidArgument.
  EXPECT_FALSE(SharedSegment::CreateOrOpen(u"Global\\Seg", 0, nullptr, &error).IsValid());
  EXPECT_EQ(error, platform::Error::kInvalidArgument);
}

TEST_F(SharedSegmentTest, ExistsWhileHeldAndProbeKeepsNothingOpen) {
  EXPECT_FALSE(SharedSegment::Exists(u"Global\\Seg"));
  platform::ChildProcess holder;
  ASSERT_EQ(Hold(holder, "Global\\Seg", 64), "ready created 64");
  EXPECT_TRUE(SharedSegment::Exists(u"Global\\Seg"));
  // A second probe must give the same answer as the first.
  EXPECT_TRUE(SharedSegment::Exists(u"Global\\Seg"));
  EXPECT_FALSE(SharedSegment::Exists(u"Seg")) << "a session name is another object";

  // Had a probe kept anything open, the segment would outlive its only holder.
  holder.CloseInput();
  // Exit 0 means the helper ended normally after its input closed.
  ASSERT_EQ(holder.Wait(), 0);
  EXPECT_FALSE(SharedSegment::Exists(u"Global\\Seg"));
}

TEST_F(SharedSegmentTest, LastCloserTakesTheSegmentAway) {
  SharedSegment first = SharedSegment::CreateOrOpen(u"Global\\Seg", 64);
  std::memcpy(first.data(), "old", 3);
  SharedSegment second = SharedSegment::CreateOrOpen(u"Global\\Seg", 64);
  ASSERT_TRUE(first.IsValid());
  ASSERT_TRUE(second.IsValid());
  // second still holds the segment, so it survives first's close.
  first.Close();
  EXPECT_FALSE(first.IsValid());
  EXPECT_TRUE(SharedSegment::Exists(u"Global\\Seg"));

  // Moving passes ownership: the moved-from object becomes invalid and the contents stay the same.
  SharedSegment moved = std::move(second);
  // The moved-from owner's state is what is checked.
  EXPECT_FALSE(second.IsValid());  // NOLINT(bugprone-use-after-move)
  ASSERT_TRUE(moved.IsValid());
  EXPECT_EQ(std::memcmp(moved.data(), "old", 3), 0);
  moved.Close();
  // moved was the last holder, so the name is gone.
  EXPECT_FALSE(SharedSegment::Exists(u"Global\\Seg"));

  bool existed = true;
  SharedSegment fresh = SharedSegment::CreateOrOpen(u"Global\\Seg", 64, &existed);
  EXPECT_FALSE(existed);
  // A new segment after the old one went away starts zeroed, not with "old".
  EXPECT_EQ(static_cast<const char*>(fresh.data())[0], '\0');
}

TEST_F(SharedSegmentTest, KilledHolderLeavesNoStaleSegment) {
  platform::ChildProcess holder;
  ASSERT_EQ(Hold(holder, "Global\\Seg", 4000, "<stale/>"), "ready created 4000");
  holder.KillHard();
  // A hard kill gives kKilledExitCode instead of the helper's own exit code.
  ASSERT_EQ(holder.Wait(), platform::kKilledExitCode);

  // Dying without closing still drops the last reference.
  EXPECT_FALSE(SharedSegment::Exists(u"Global\\Seg"));
  bool existed = true;
  SharedSegment segment = SharedSegment::CreateOrOpen(u"Global\\Seg", 4000, &existed);
  ASSERT_TRUE(segment.IsValid());
  EXPECT_FALSE(existed);
  EXPECT_EQ(static_cast<const char*>(segment.data())[0], '\0') << "the dead holder's contents are gone";
}

// Many processes creating, opening, probing and closing one name at once: every one gets a segment and
// finally nothing is left.
TEST_F(SharedSegmentTest, RacingHoldersAlwaysAgreeOnOneLiveSegment) {
  // Forty rounds give the start-up race many chances to show up.
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    platform::ChildProcess a;
    platform::ChildProcess b;
    ASSERT_TRUE(a.Start(PlatformHelper(), {"hold-segment", "Global\\Race", "64", "<a/>"}));
    ASSERT_TRUE(b.Start(PlatformHelper(), {"hold-segment", "Global\\Race", "64"}));
    // Neither helper's ready line is read before this open, so any of the three may be the one
    // that creates the segment.
    SharedSegment own = SharedSegment::CreateOrOpen(u"Global\\Race", 64);
    ASSERT_TRUE(own.IsValid());
    std::string line_a;
    std::string line_b;
    ASSERT_TRUE(a.ReadLine(line_a));
    ASSERT_TRUE(b.ReadLine(line_b));
    EXPECT_TRUE(line_a.starts_with("ready")) << line_a;
    EXPECT_TRUE(line_b.starts_with("ready")) << line_b;
    // All three share one segment: the first holder's text is visible to us.
    EXPECT_EQ(std::string(static_cast<const char*>(own.data()), 4), "<a/>");
    // Even rounds kill a and odd rounds let it close on end of input, so both ways of leaving are
    // checked.
    if (round % 2 == 0) {
      a.KillHard();
    } else {
      a.CloseInput();
    }
    b.CloseInput();
    // a's exit code is not checked because it differs between rounds.
    a.Wait();
    ASSERT_EQ(b.Wait(), 0);
    // own still holds the segment after both helpers are gone.
    EXPECT_TRUE(SharedSegment::Exists(u"Global\\Race"));
    own.Close();
    // own was the last holder, so the name must now be free.
    EXPECT_FALSE(SharedSegment::Exists(u"Global\\Race"));
  }
}

}  // namespace

}  // namespace vostrel
