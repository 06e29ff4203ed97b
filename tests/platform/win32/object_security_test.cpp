// The security of the objects the layer creates, read back row by row: owned by the creating account, with
// a DACL for that account, SYSTEM and Administrators, and nobody else; an event created for every account
// admits the two service accounts too, with the rights their create-or-open asks for, and Everyone with the
// rights to wait on it, set it and reset it (not to change its list or owner, nor to delete it).
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object_prefix.h"
#include "platform/event.h"
#include "platform/shared_segment.h"
#include "platform/stop_request.h"
#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"
#include "tests/support/win32/access_list.h"

namespace vostrel {

namespace {

using platform::win32::UniqueHandle;

using ObjectSecurityTest = ObjectPrefixTest;

std::vector<AccessRow> OwnerRows(ACCESS_MASK all) { return {{"user", all}, {"SYSTEM", all}, {"Administrators", all}}; }

TEST_F(ObjectSecurityTest, CreatedObjectsAdmitExactlyTheirRows) {
  std::vector<AccessRow> with_services = OwnerRows(EVENT_ALL_ACCESS);
  // CreateEventW on an existing event asks for all of EVENT_ALL_ACCESS: less would lock the service out.
  with_services.push_back({"NetworkService", EVENT_ALL_ACCESS});
  with_services.push_back({"LocalService", EVENT_ALL_ACCESS});
  with_services.push_back({"Everyone", SYNCHRONIZE | EVENT_MODIFY_STATE});

  const auto manual = platform::ResetMode::kManual;
  enum class Make { kSegment, kEvent, kOwnerEvent, kServicesEvent };
  const struct {
    const char* what;
    std::u16string name;
    Make make;
    std::vector<AccessRow> rows;
  } cases[] = {
      {"global segment", u"Global\\Seg", Make::kSegment, OwnerRows(SECTION_ALL_ACCESS)},
      {"session segment", u"Seg", Make::kSegment, OwnerRows(SECTION_ALL_ACCESS)},
      {"global event", u"Global\\Evt", Make::kEvent, OwnerRows(EVENT_ALL_ACCESS)},
      {"session event", u"Local\\Evt", Make::kEvent, OwnerRows(EVENT_ALL_ACCESS)},
      {"global event for the owner", u"Global\\Own", Make::kOwnerEvent, OwnerRows(EVENT_ALL_ACCESS)},
      {"global event for every account", u"Global\\Svc", Make::kServicesEvent, with_services},
      {"session event for every account", u"Local\\Svc", Make::kServicesEvent, with_services},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SharedSegment segment;
    platform::Event event;
    bool existed = true;
    switch (c.make) {
      case Make::kSegment:
        segment = platform::SharedSegment::CreateOrOpen(c.name, 64, &existed);
        break;
      case Make::kEvent:
        event = platform::Event::CreateOrOpen(c.name, manual, false, &existed);
        break;
      case Make::kOwnerEvent:
        event = platform::Event::CreateOrOpen(c.name, manual, false, platform::EventAccess::kOwner, &existed);
        break;
      case Make::kServicesEvent:
        event = platform::Event::CreateOrOpen(c.name, manual, false, platform::EventAccess::kEveryAccount, &existed);
        break;
    }
    ASSERT_TRUE(segment.IsValid() || event.IsValid());
    ASSERT_FALSE(existed);
    const bool is_segment = c.make == Make::kSegment;

    const std::wstring native = platform::win32::NativeObjectName(c.name);
    const UniqueHandle object(is_segment ? OpenFileMappingW(READ_CONTROL, FALSE, native.c_str())
                                         : OpenEventW(READ_CONTROL, FALSE, native.c_str()));
    ASSERT_TRUE(object.IsValid()) << GetLastError();
    std::string owner;
    std::vector<AccessRow> rows;
    ASSERT_TRUE(ReadAccessList(object.get(), owner, rows)) << "a null DACL grants everyone everything";
    EXPECT_EQ(owner, "user") << "owned by the creating account";
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(ObjectSecurityTest, AnExistingEventKeepsItsOwnList) {
  // Created for the owner only, then "created" again for the services: the second call opens it.
  platform::Event first = platform::Event::CreateOrOpen(u"Global\\Evt", platform::ResetMode::kManual, false);
  ASSERT_TRUE(first.IsValid());
  bool existed = false;
  platform::Event second = platform::Event::CreateOrOpen(u"Global\\Evt", platform::ResetMode::kManual, false,
                                                         platform::EventAccess::kEveryAccount, &existed);
  ASSERT_TRUE(second.IsValid());
  EXPECT_TRUE(existed);
  const UniqueHandle object(OpenEventW(READ_CONTROL, FALSE, platform::win32::NativeObjectName(u"Global\\Evt").c_str()));
  ASSERT_TRUE(object.IsValid()) << GetLastError();
  std::string owner;
  std::vector<AccessRow> rows;
  ASSERT_TRUE(ReadAccessList(object.get(), owner, rows));
  EXPECT_EQ(rows, OwnerRows(EVENT_ALL_ACCESS));
}

// Run elevated as another account (an administrator's password typed into a standard user's elevation prompt),
// the token user is not the person at the screen: the list also admits the session's user, with the rights
// given for it. Wine runs every process as the session's user, so the other account is made up here.
TEST(SessionUserSecurityTest, AnotherAccountAtTheScreenGetsItsRowAndTheSameOneNone) {
  const std::vector<unsigned char> me = platform::win32::CurrentUserSid();
  ASSERT_FALSE(me.empty());
  EXPECT_EQ(platform::win32::SessionUserSid(), me) << "the session's user is looked up, and under Wine is us";
  PSID made_up = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-21-1-2-3-1001", &made_up));
  const auto* bytes = static_cast<const unsigned char*>(made_up);
  const std::vector<unsigned char> other(bytes, bytes + GetLengthSid(made_up));
  LocalFree(made_up);

  constexpr DWORD kSignal = SYNCHRONIZE | EVENT_MODIFY_STATE | 0x0001;  // and the query-state right
  std::vector<AccessRow> with_other = OwnerRows(EVENT_ALL_ACCESS);
  with_other.push_back({"S-1-5-21-1-2-3-1001", kSignal});
  const struct {
    const char* what;
    std::vector<unsigned char> session_user;
    DWORD rights;
    std::vector<AccessRow> rows;
  } cases[] = {
      {"another account at the screen", other, kSignal, with_other},
      {"the same account at the screen", me, kSignal, OwnerRows(EVENT_ALL_ACCESS)},
      {"a session without a user", {}, kSignal, OwnerRows(EVENT_ALL_ACCESS)},
      {"no rights asked for it", other, 0, OwnerRows(EVENT_ALL_ACCESS)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::win32::OwnerOnlySecurity security(EVENT_ALL_ACCESS, 0, 0, c.rights, c.session_user);
    const UniqueHandle event(CreateEventW(security.attributes(), TRUE, FALSE, nullptr));
    ASSERT_TRUE(event.IsValid()) << GetLastError();
    std::string owner;
    std::vector<AccessRow> rows;
    ASSERT_TRUE(ReadAccessList(event.get(), owner, rows));
    EXPECT_EQ(owner, "user");
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(StopEventSecurityTest, TheStopEventIsTheOwnersOnly) {
  // Only our own programs signal a process's stop event.
  platform::StopRequest request([] {});
  const std::wstring name = L"Local\\vostrel-stop-" + std::to_wstring(GetCurrentProcessId());
  const UniqueHandle object(OpenEventW(READ_CONTROL, FALSE, name.c_str()));
  ASSERT_TRUE(object.IsValid()) << GetLastError();
  std::string owner;
  std::vector<AccessRow> rows;
  ASSERT_TRUE(ReadAccessList(object.get(), owner, rows));
  EXPECT_EQ(owner, "user");
  EXPECT_EQ(rows, OwnerRows(EVENT_ALL_ACCESS));
}

}  // namespace

}  // namespace vostrel
