// Named objects on Windows: the names other programs see, the one name space that events and sections
// share, and the size of a section that another program made.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "object_prefix.h"
#include "platform/event.h"
#include "platform/object_diagnostics.h"
#include "platform/shared_segment.h"
#include "platform/win32/native_name.h"
#include "platform/win32/unique_handle.h"

namespace vostrel {

namespace {

using platform::Error;
using platform::Event;
using platform::ResetMode;
using platform::SharedSegment;

TEST(NativeObjectNameTest, PrefixFollowsTheNameSpaceAndCannotBeConfusedWithAnother) {
  const struct {
    const char* prefix;  // null: unset
    std::u16string name;
    std::wstring native;
  } cases[] = {
      // Without a prefix, exactly the driver's names.
      {nullptr, u"Global\\Tapix4UserDataSharedMemory", L"Global\\Tapix4UserDataSharedMemory"},
      {nullptr, u"Tapix4GetUserData", L"Local\\Tapix4GetUserData"},
      {nullptr, u"Local\\Tapix4GetUserData", L"Local\\Tapix4GetUserData"},
      {"t1", u"Global\\Seg", L"Global\\t1.Seg"},
      {"t1", u"Seg", L"Local\\t1.Seg"},
      // A separator or a folder in the prefix would let two prefixes meet.
      {"a.b\\c%", u"Global\\Seg", L"Global\\a%2Eb%5Cc%25.Seg"},
      {"", u"Global\\Seg", L"Global\\Seg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix != nullptr ? c.prefix : "(unset)");
    ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, c.prefix));
    EXPECT_EQ(platform::win32::NativeObjectName(c.name), c.native);
  }
  platform::SetEnvironmentValue(platform::kObjectPrefixVariable, nullptr);
  Error error = Error::kNone;
  EXPECT_EQ(platform::win32::NativeObjectName(u"Global\\a\\b", &error), L"");
  EXPECT_EQ(error, Error::kInvalidName);
}

using OtherKindTest = ObjectPrefixTest;

// Sections and events share one name space on Windows: a name that the other kind holds is refused as
// incompatible, never taken for missing, and the diagnostics say what holds it.
TEST_F(OtherKindTest, NameHeldByTheOtherKindIsIncompatibleAndDescribed) {
  Event event = Event::CreateOrOpen(u"Global\\HeldByEvent", ResetMode::kManual, false);
  SharedSegment segment = SharedSegment::CreateOrOpen(u"Global\\HeldBySegment", 64);
  ASSERT_TRUE(event.IsValid());
  ASSERT_TRUE(segment.IsValid());

  const struct {
    const char* what;
    bool (*attempt)(Error* error);
  } cases[] = {
      {"create a segment where an event is",
       [](Error* e) { return SharedSegment::CreateOrOpen(u"Global\\HeldByEvent", 64, nullptr, e).IsValid(); }},
      {"probe for a segment where an event is",
       [](Error* e) { return SharedSegment::Exists(u"Global\\HeldByEvent", e); }},
      {"create an event where a segment is",
       [](Error* e) {
         return Event::CreateOrOpen(u"Global\\HeldBySegment", ResetMode::kManual, false, nullptr, e).IsValid();
       }},
      {"open an event where a segment is", [](Error* e) { return Event::Open(u"Global\\HeldBySegment", e).IsValid(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Error error = Error::kNone;
    EXPECT_FALSE(c.attempt(&error));
    EXPECT_EQ(error, Error::kIncompatible);
  }

  using platform::ObjectType;
  const platform::NamedObjectInfo over_event =
      platform::InspectNamedObject(ObjectType::kSegment, u"Global\\HeldByEvent");
  EXPECT_TRUE(over_event.present);
  EXPECT_EQ(over_event.kind, "event");
  EXPECT_TRUE(over_event.own) << over_event.owner;
  const platform::NamedObjectInfo over_segment =
      platform::InspectNamedObject(ObjectType::kEvent, u"Global\\HeldBySegment");
  EXPECT_TRUE(over_segment.present);
  EXPECT_EQ(over_segment.kind, "section");
  const platform::NamedObjectInfo own = platform::InspectNamedObject(ObjectType::kSegment, u"Global\\HeldBySegment");
  EXPECT_TRUE(own.present);
  EXPECT_EQ(own.kind, "file") << "what the layer makes";
  EXPECT_TRUE(own.own) << own.owner;
  EXPECT_GE(own.size, 64u);
  EXPECT_EQ(own.location, "Global\\" + prefix_ + ".HeldBySegment");

  const std::string described = platform::DescribeNamedObject(ObjectType::kSegment, u"Global\\HeldByEvent");
  EXPECT_TRUE(described.starts_with("event Global\\" + prefix_ + ".HeldByEvent, owned by account ")) << described;
  EXPECT_FALSE(platform::InspectNamedObject(ObjectType::kSegment, u"Global\\Nothing").present);
  EXPECT_EQ(platform::DescribeNamedObject(ObjectType::kEvent, u"Global\\Nothing"), "");
}

using SectionSizeTest = ObjectPrefixTest;

// The system tells an existing section's size only in whole pages: the size asked for stands when the
// section is not smaller, so a reader never reads past what the creator made within its last page.
TEST_F(SectionSizeTest, ExistingSectionReportsTheAskedSizeUnlessItIsSmaller) {
  const struct {
    std::size_t created;
    std::size_t asked;
    std::size_t reported;
  } cases[] = {
      {4000, 4000, 4000}, {100, 4000, 4000}, {100, 8192, 4096}, {8192, 4096, 4096}, {8192, 8192, 8192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.created) + " asked " + std::to_string(c.asked));
    SharedSegment creator = SharedSegment::CreateOrOpen(u"Global\\Sized", c.created);
    ASSERT_TRUE(creator.IsValid());
    EXPECT_EQ(creator.size(), c.created);
    bool existed = false;
    SharedSegment opened = SharedSegment::CreateOrOpen(u"Global\\Sized", c.asked, &existed);
    ASSERT_TRUE(opened.IsValid());
    EXPECT_TRUE(existed);
    EXPECT_EQ(opened.size(), c.reported);
    // Both see one section.
    static_cast<char*>(creator.data())[c.reported - 1] = 'x';
    EXPECT_EQ(static_cast<const char*>(opened.data())[c.reported - 1], 'x');
  }
}

}  // namespace

}  // namespace vostrel
