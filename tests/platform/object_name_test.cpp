/*
 * Checks how full object names split into a name space and a base, where the length limit lies,
 * and that differently spelled names give separate objects. The parsing tests call ParseObjectName
 * directly. The others create shared segments and events inside IsolatedObjectsTest fixtures, each
 * of which passes the names it will create to its base. The last test also shows that the object
 * prefix taken from the environment decides which objects a later call can see.
 */
#include "platform/object_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/event.h"
#include "platform/shared_segment.h"
#include "platform/system_info.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using platform::NameScope;

// scope and base are read only for rows where valid is true.
struct ParseCase {
  std::u16string full;
  bool valid;
  NameScope scope;
  std::u16string base;
};

TEST(ParseObjectNameTest, SplitsNameSpaceAndRefusesMalformedNames) {
  const ParseCase cases[] = {
      {u"Global\\Tapix4GetUserData", true, NameScope::kGlobal, u"Tapix4GetUserData"},
      {u"Local\\Tapix4GetUserData", true, NameScope::kSession, u"Tapix4GetUserData"},
      {u"Tapix4GetUserData", true, NameScope::kSession, u"Tapix4GetUserData"},
      // Only the exact prefixes name a name space; names are case-sensitive.
      {u"global\\X", false, NameScope::kSession, u""},
      {u"GlobalX", true, NameScope::kSession, u"GlobalX"},
      {u"", false, NameScope::kSession, u""},
      {u"Global\\", false, NameScope::kSession, u""},
      {u"Global\\a\\b", false, NameScope::kSession, u""},
      {std::u16string(u"a\0b", 3), false, NameScope::kSession, u""},
  };
  for (const ParseCase& c : cases) {
    // Each char16_t is narrowed to a char, which is enough to show these ASCII names in a failure
    // message.
    SCOPED_TRACE(std::string(c.full.begin(), c.full.end()));
    const auto parsed = platform::ParseObjectName(c.full);
    ASSERT_EQ(parsed.has_value(), c.valid);
    // Refused names have no scope or base to compare.
    if (!c.valid) continue;
    EXPECT_EQ(parsed->scope, c.scope);
    EXPECT_EQ(parsed->base, c.base);
  }
}

TEST(ParseObjectNameTest, FullNameOf259CharactersFitsAnd260DoNot) {
  const std::u16string prefix = u"Global\\";
  // 7 prefix characters plus 252 give 259, the longest accepted name; one more gives 260, the
  // first refused.
  EXPECT_TRUE(platform::ParseObjectName(prefix + std::u16string(259 - prefix.size(), u'n')).has_value());
  EXPECT_FALSE(platform::ParseObjectName(prefix + std::u16string(260 - prefix.size(), u'n')).has_value());
  // The limit holds for unprefixed names too.
  EXPECT_FALSE(platform::ParseObjectName(std::u16string(4000, u'n')).has_value());
}

// Names of 259 characters, two of them that differ only in their last.
std::u16string LongestName(char16_t last) { return u"Global\\" + std::u16string(251, u'\x00e4') + last; }

class LongNameTest : public IsolatedObjectsTest {
 protected:
  // Only the two accepted names are registered; the too-long one can never be created.
  LongNameTest() : IsolatedObjectsTest({.segments = {LongestName(u'a'), LongestName(u'b')}}) {}
};

// The longest names hold more than a file name can; they must still work and stay apart.
TEST_F(LongNameTest, LongestNamesWorkAndTooLongOnesFailCleanly) {
  const std::u16string longest_a = LongestName(u'a');
  const std::u16string longest_b = LongestName(u'b');
  // 7 prefix characters, 251 ä and the final letter make 259.
  ASSERT_EQ(longest_a.size(), 259u);
  bool existed = true;
  // existed starts true so the test notices a call that fails to clear it.
  platform::SharedSegment a = platform::SharedSegment::CreateOrOpen(longest_a, 16, &existed);
  ASSERT_TRUE(a.IsValid());
  EXPECT_FALSE(existed);
  // b differs from a only in its last character; existed false shows it did not open a's segment.
  platform::SharedSegment b = platform::SharedSegment::CreateOrOpen(longest_b, 16, &existed);
  ASSERT_TRUE(b.IsValid());
  EXPECT_FALSE(existed);
  EXPECT_TRUE(platform::SharedSegment::Exists(longest_a));

  const std::u16string too_long = longest_a + u"x";
  platform::Error error = platform::Error::kNone;
  // Each of the four calls must report kInvalidName through its out parameter rather than create
  // or find anything.
  EXPECT_FALSE(platform::SharedSegment::CreateOrOpen(too_long, 16, nullptr, &error).IsValid());
  EXPECT_EQ(error, platform::Error::kInvalidName);
  EXPECT_FALSE(platform::SharedSegment::Exists(too_long, &error));
  EXPECT_EQ(error, platform::Error::kInvalidName);
  EXPECT_FALSE(platform::Event::CreateOrOpen(too_long, platform::ResetMode::kManual, false, nullptr, &error).IsValid());
  EXPECT_EQ(error, platform::Error::kInvalidName);
  EXPECT_FALSE(platform::Event::Open(too_long, &error).IsValid());
  EXPECT_EQ(error, platform::Error::kInvalidName);
}

class NameSpaceTest : public IsolatedObjectsTest {
 protected:
  // Local\Same is not registered, because it names the same object as Same.
  NameSpaceTest() : IsolatedObjectsTest({.segments = {u"Global\\Same", u"Same", u"Global\\same"}}) {}
};

TEST_F(NameSpaceTest, GlobalSessionAndPrefixedNamesAreDifferentObjects) {
  bool existed = true;
  platform::SharedSegment global = platform::SharedSegment::CreateOrOpen(u"Global\\Same", 8, &existed);
  ASSERT_TRUE(global.IsValid());
  EXPECT_FALSE(existed);
  platform::SharedSegment session = platform::SharedSegment::CreateOrOpen(u"Same", 8, &existed);
  ASSERT_TRUE(session.IsValid());
  EXPECT_FALSE(existed);
  platform::SharedSegment local = platform::SharedSegment::CreateOrOpen(u"Local\\Same", 8, &existed);
  ASSERT_TRUE(local.IsValid());
  EXPECT_TRUE(existed) << "Local\\ names the session's own name space";
  platform::SharedSegment other_case = platform::SharedSegment::CreateOrOpen(u"Global\\same", 8, &existed);
  ASSERT_TRUE(other_case.IsValid());
  // Names differ by case, so this is a third segment.
  EXPECT_FALSE(existed);

  const std::string own_prefix = prefix_;
  // Under a different prefix the segment held above is not found, and restoring the prefix finds
  // it again, so the prefix applies to each later call.
  ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, (own_prefix + "-other").c_str()));
  EXPECT_FALSE(platform::SharedSegment::Exists(u"Global\\Same"));
  ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, own_prefix.c_str()));
  EXPECT_TRUE(platform::SharedSegment::Exists(u"Global\\Same"));
}

}  // namespace

}  // namespace vostrel
