// The security of the objects the layer creates: owned by the creating account, with a DACL for that account,
// SYSTEM and Administrators, and nobody else.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "object_prefix.h"
#include "platform/event.h"
#include "platform/shared_segment.h"
#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"

namespace {

using platform::win32::UniqueHandle;

std::vector<unsigned char> WellKnown(WELL_KNOWN_SID_TYPE type) {
  std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

struct Ace {
  BYTE type;
  ACCESS_MASK mask;
  std::vector<unsigned char> sid;
};

// The entries of the object's DACL; false when it has none (a null DACL would grant everyone all).
bool ReadDacl(HANDLE object, std::vector<Ace>& aces) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool has_dacl = dacl != nullptr;
  for (DWORD i = 0; has_dacl && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    Ace ace{header->AceType, 0, {}};
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      // Allowed and denied entries share one layout.
      const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
      ace.mask = allowed->Mask;
      auto* sid = const_cast<DWORD*>(&allowed->SidStart);
      const auto* bytes = reinterpret_cast<const unsigned char*>(sid);
      ace.sid.assign(bytes, bytes + GetLengthSid(sid));
    }
    aces.push_back(std::move(ace));
  }
  LocalFree(descriptor);
  return has_dacl;
}

using ObjectSecurityTest = ObjectPrefixTest;

TEST_F(ObjectSecurityTest, CreatedObjectsGrantTheUserSystemAndAdministratorsOnly) {
  const std::vector<unsigned char> expected[] = {platform::win32::CurrentUserSid(), WellKnown(WinLocalSystemSid),
                                                 WellKnown(WinBuiltinAdministratorsSid)};
  for (const auto& sid : expected) ASSERT_FALSE(sid.empty());

  const struct {
    const char* what;
    std::u16string name;
    bool segment;
    ACCESS_MASK needed;  // what the layer's own opens ask for
  } cases[] = {
      {"global segment", u"Global\\Seg", true, SECTION_MAP_READ | SECTION_MAP_WRITE | SECTION_QUERY},
      {"session segment", u"Seg", true, SECTION_MAP_READ | SECTION_MAP_WRITE | SECTION_QUERY},
      {"global event", u"Global\\Evt", false, EVENT_MODIFY_STATE | SYNCHRONIZE},
      {"session event", u"Local\\Evt", false, EVENT_MODIFY_STATE | SYNCHRONIZE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::SharedSegment segment;
    platform::Event event;
    bool existed = true;
    if (c.segment) {
      segment = platform::SharedSegment::CreateOrOpen(c.name, 64, &existed);
      ASSERT_TRUE(segment.IsValid());
    } else {
      event = platform::Event::CreateOrOpen(c.name, platform::ResetMode::kManual, false, &existed);
      ASSERT_TRUE(event.IsValid());
    }
    ASSERT_FALSE(existed);

    const std::wstring native = platform::win32::NativeObjectName(c.name);
    const UniqueHandle object(c.segment ? OpenFileMappingW(READ_CONTROL, FALSE, native.c_str())
                                        : OpenEventW(READ_CONTROL, FALSE, native.c_str()));
    ASSERT_TRUE(object.IsValid()) << GetLastError();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(object.get(), SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                              nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(EqualSid(owner, const_cast<unsigned char*>(expected[0].data()))) << "owned by the creating account";
    LocalFree(descriptor);

    std::vector<Ace> aces;
    ASSERT_TRUE(ReadDacl(object.get(), aces)) << "a null DACL grants everyone everything";
    ASSERT_EQ(aces.size(), 3u);
    for (const auto& sid : expected) {
      const auto found = std::find_if(aces.begin(), aces.end(), [&](const Ace& ace) { return ace.sid == sid; });
      ASSERT_NE(found, aces.end());
      EXPECT_EQ(found->type, ACCESS_ALLOWED_ACE_TYPE);
      EXPECT_EQ(found->mask & c.needed, c.needed);
    }
  }
}

}  // namespace
