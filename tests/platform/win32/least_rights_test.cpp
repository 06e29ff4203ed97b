// Each operation asks for the rights it needs and no more: objects made with the narrowest list that an
// operation needs (a service that lets users only set its events, for one) still serve it, and the rights
// each open asked for are read back from the handle it got.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "object_prefix.h"
#include "platform/event.h"
#include "platform/shared_segment.h"
#include "platform/wait.h"
#include "platform/win32/event_native.h"
#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"

// The rights a handle was granted: the first fields of the object's basic information (ntdll).
extern "C" LONG NTAPI NtQueryObject(HANDLE handle, int information_class, void* information, ULONG length,
                                    ULONG* returned);

namespace vostrel {

namespace {

using platform::Event;
using platform::EventUse;
using platform::ResetMode;
using platform::SharedSegment;
using platform::win32::UniqueHandle;

constexpr std::chrono::seconds kGenerous{30};

ACCESS_MASK GrantedAccess(HANDLE handle) {
  struct {
    ULONG attributes;
    ACCESS_MASK granted;
    ULONG rest[12];
  } information{};
  ULONG returned = 0;
  if (NtQueryObject(handle, 0 /* ObjectBasicInformation */, &information, sizeof information, &returned) < 0) {
    return 0;
  }
  return information.granted;
}

// A security descriptor whose list grants this account `rights` and nobody anything else.
class NarrowList {
 public:
  explicit NarrowList(ACCESS_MASK rights) : user_(platform::win32::CurrentUserSid()) {
    acl_.resize(64);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    ok_ = !user_.empty() && InitializeAcl(acl, static_cast<DWORD>(acl_.size() * sizeof(DWORD)), ACL_REVISION) &&
          AddAccessAllowedAce(acl, ACL_REVISION, rights, user_.data()) &&
          InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
          SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE);
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  }
  bool ok() const { return ok_; }
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<unsigned char> user_;
  std::vector<DWORD> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

bool IsSignaled(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

using LeastRightsTest = ObjectPrefixTest;

// The peer made the event with a list that grants this account `list` alone; the operation runs on the
// event as our layer opens it and checks its effect through the peer's own handle.
TEST_F(LeastRightsTest, EventOperationsWorkOnTheNarrowestListAndAskForNoMore) {
  const struct {
    const char* what;
    ACCESS_MASK list;
    std::function<Event(const std::u16string&)> open;
    ACCESS_MASK asked;
    // Runs the operation on `ours`; `peer` is the creator's handle, with every right.
    std::function<void(Event& ours, HANDLE peer)> check;
  } cases[] = {
      {"setting an event that grants users only the right to set it", EVENT_MODIFY_STATE,
       [](const std::u16string& name) { return Event::Open(name, EventUse::kSetOrReset); }, EVENT_MODIFY_STATE,
       [](Event& ours, HANDLE peer) {
         ASSERT_TRUE(ours.Set());
         EXPECT_TRUE(IsSignaled(peer));
         ASSERT_TRUE(ours.Reset());
         EXPECT_FALSE(IsSignaled(peer));
       }},
      {"waiting on an event that grants users only the right to wait", SYNCHRONIZE,
       [](const std::u16string& name) { return Event::Open(name, EventUse::kWait); }, SYNCHRONIZE,
       [](Event& ours, HANDLE peer) {
         EXPECT_EQ(platform::WaitAny({&ours}, std::chrono::milliseconds(0)).status, platform::WaitStatus::kTimedOut);
         ASSERT_TRUE(SetEvent(peer));
         EXPECT_EQ(platform::WaitAny({&ours}, kGenerous).status, platform::WaitStatus::kSignaled);
         EXPECT_FALSE(ours.Reset()) << "a waiting open was granted more than waiting";
       }},
      {"waiting on and resetting the notice event as every account may", SYNCHRONIZE | EVENT_MODIFY_STATE,
       [](const std::u16string& name) {
         return Event::CreateOrOpen(name, ResetMode::kManual, false, platform::EventAccess::kEveryAccount);
       },
       SYNCHRONIZE | EVENT_MODIFY_STATE,
       [](Event& ours, HANDLE peer) {
         ASSERT_TRUE(SetEvent(peer));
         EXPECT_EQ(platform::WaitAny({&ours}, kGenerous).status, platform::WaitStatus::kSignaled);
         ASSERT_TRUE(ours.Reset());
         EXPECT_FALSE(IsSignaled(peer));
       }},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string name = u"Global\\Narrow" + std::u16string(1, static_cast<char16_t>(u'A' + index++));
    NarrowList list(c.list);
    ASSERT_TRUE(list.ok());
    const UniqueHandle peer(
        CreateEventW(list.attributes(), TRUE, FALSE, platform::win32::NativeObjectName(name).c_str()));
    ASSERT_TRUE(peer.IsValid()) << GetLastError();
    Event ours = c.open(name);
    ASSERT_TRUE(ours.IsValid());
    EXPECT_EQ(GrantedAccess(ours.native()->handle.get()), c.asked);
    c.check(ours, peer.get());
  }
}

// The tester only reads the driver's segment: it opens and maps it for reading, so a list that grants
// this account reading alone serves it, and its view cannot change the driver's record.
TEST_F(LeastRightsTest, AReaderMapsASegmentThatGrantsOnlyReading) {
  NarrowList list(SECTION_MAP_READ);
  ASSERT_TRUE(list.ok());
  const std::wstring native = platform::win32::NativeObjectName(u"Global\\Narrow");
  const UniqueHandle peer(
      CreateFileMappingW(INVALID_HANDLE_VALUE, list.attributes(), PAGE_READWRITE, 0, 4096, native.c_str()));
  ASSERT_TRUE(peer.IsValid()) << GetLastError();
  void* const written = MapViewOfFile(peer.get(), FILE_MAP_WRITE, 0, 0, 0);
  ASSERT_NE(written, nullptr);
  std::memcpy(written, "<record/>", 10);

  EXPECT_TRUE(SharedSegment::Exists(u"Global\\Narrow"));
  SharedSegment reader = SharedSegment::Open(u"Global\\Narrow");
  ASSERT_TRUE(reader.IsValid());
  EXPECT_FALSE(reader.writable());
  EXPECT_STREQ(static_cast<const char*>(reader.data()), "<record/>");
  MEMORY_BASIC_INFORMATION region{};
  ASSERT_NE(VirtualQuery(reader.data(), &region, sizeof region), 0u);
  EXPECT_EQ(region.Protect, static_cast<DWORD>(PAGE_READONLY));
  UnmapViewOfFile(written);
}

}  // namespace

}  // namespace vostrel
