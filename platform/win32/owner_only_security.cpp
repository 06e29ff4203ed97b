#include "platform/win32/owner_only_security.h"

#include <wtsapi32.h>

#include <string>
#include <utility>

#include "platform/win32/unique_handle.h"

namespace vostrel {

namespace platform::win32 {
namespace {

std::vector<unsigned char> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// The SID of a user account named "DOMAIN\name" or "name"; empty when there is none.
std::vector<unsigned char> UserAccountSid(const std::wstring& name) {
  DWORD sid_size = 0;
  DWORD domain_size = 0;
  SID_NAME_USE use{};
  LookupAccountNameW(nullptr, name.c_str(), nullptr, &sid_size, nullptr, &domain_size, &use);
  if (sid_size == 0) return {};
  std::vector<unsigned char> sid(sid_size);
  std::wstring domain(domain_size, L'\0');
  if (!LookupAccountNameW(nullptr, name.c_str(), sid.data(), &sid_size, domain.data(), &domain_size, &use) ||
      use != SidTypeUser || !IsValidSid(sid.data())) {
    return {};
  }
  sid.resize(GetLengthSid(sid.data()));
  return sid;
}

// One text of this session's, such as its user's name; empty when the system does not tell it.
std::wstring SessionText(WTS_INFO_CLASS what) {
  wchar_t* text = nullptr;
  DWORD bytes = 0;
  if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, what, &text, &bytes) ||
      text == nullptr) {
    return {};
  }
  std::wstring result = text;
  WTSFreeMemory(text);
  return result;
}

}  // namespace

std::vector<unsigned char> SessionUserSid() {
  const std::wstring user = SessionText(WTSUserName);
  if (user.empty()) return {};
  const std::wstring domain = SessionText(WTSDomainName);
  if (!domain.empty()) {
    std::vector<unsigned char> sid = UserAccountSid(domain + L"\\" + user);
    if (!sid.empty()) return sid;
  }
  return UserAccountSid(user);
}

std::vector<unsigned char> CurrentUserSid() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  const UniqueHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  // TOKEN_USER points into the same buffer; DWORD-aligned storage for it.
  std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

OwnerOnlySecurity::OwnerOnlySecurity(DWORD all_access, DWORD service_access, DWORD everyone_access,
                                     DWORD session_user_access)
    : OwnerOnlySecurity(all_access, service_access, everyone_access, session_user_access,
                        session_user_access != 0 ? SessionUserSid() : std::vector<unsigned char>{}) {}

OwnerOnlySecurity::OwnerOnlySecurity(DWORD all_access, DWORD service_access, DWORD everyone_access,
                                     DWORD session_user_access, std::vector<unsigned char> session_user) {
  attributes_.nLength = sizeof attributes_;
  attributes_.bInheritHandle = FALSE;
  attributes_.lpSecurityDescriptor = nullptr;

  user_ = CurrentUserSid();
  struct Entry {
    std::vector<unsigned char> sid;
    DWORD access;
  };
  std::vector<Entry> entries = {{user_, all_access},
                                {WellKnownSid(WinLocalSystemSid), all_access},
                                {WellKnownSid(WinBuiltinAdministratorsSid), all_access}};
  if (service_access != 0) {
    entries.push_back({WellKnownSid(WinNetworkServiceSid), service_access});
    entries.push_back({WellKnownSid(WinLocalServiceSid), service_access});
  }
  if (everyone_access != 0) entries.push_back({WellKnownSid(WinWorldSid), everyone_access});
  // Elevated as another account: the person at this session's screen still reads and signals what we made.
  if (session_user_access != 0 && !session_user.empty() && !user_.empty() && session_user != user_) {
    entries.push_back({std::move(session_user), session_user_access});
  }
  DWORD acl_size = sizeof(ACL);
  for (const auto& entry : entries) {
    if (entry.sid.empty()) return;
    acl_size += static_cast<DWORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + entry.sid.size());
  }
  // The ACL's storage must be DWORD-aligned: it is kept as DWORDs.
  acl_.resize((acl_size + sizeof(DWORD) - 1) / sizeof(DWORD));
  acl_size = static_cast<DWORD>(acl_.size() * sizeof(DWORD));
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  if (!InitializeAcl(acl, acl_size, ACL_REVISION)) return;
  for (auto& entry : entries) {
    if (!AddAccessAllowedAce(acl, ACL_REVISION, entry.access, entry.sid.data())) return;
  }
  if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION)) return;
  if (!SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) return;
  // Owned by the user too, not by the token's default owner (the Administrators group for an elevated
  // administrator), so that the diagnostics name the account that made it.
  if (!SetSecurityDescriptorOwner(&descriptor_, user_.data(), FALSE)) return;
  attributes_.lpSecurityDescriptor = &descriptor_;
}

}  // namespace platform::win32

}  // namespace vostrel
