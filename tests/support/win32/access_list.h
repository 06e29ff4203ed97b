#pragma once
// A kernel object's owner and access list read back as rows of account and rights, the accounts named
// (the creating user, SYSTEM, Administrators, NetworkService, LocalService, Everyone; any other by its SID
// string), so that a test compares them with a table.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/owner_only_security.h"

namespace vostrel {

struct AccessRow {
  std::string account;
  ACCESS_MASK rights = 0;
  bool operator==(const AccessRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const AccessRow& row) {
  return out << row.account << ": 0x" << std::hex << row.rights << std::dec;
}

inline std::vector<unsigned char> WellKnownSidBytes(WELL_KNOWN_SID_TYPE type) {
  std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

inline std::string AccountName(PSID sid) {
  const struct {
    const char* name;
    std::vector<unsigned char> sid;
  } known[] = {{"user", platform::win32::CurrentUserSid()},
               {"SYSTEM", WellKnownSidBytes(WinLocalSystemSid)},
               {"Administrators", WellKnownSidBytes(WinBuiltinAdministratorsSid)},
               {"NetworkService", WellKnownSidBytes(WinNetworkServiceSid)},
               {"LocalService", WellKnownSidBytes(WinLocalServiceSid)},
               {"Everyone", WellKnownSidBytes(WinWorldSid)}};
  for (const auto& k : known) {
    if (!k.sid.empty() && EqualSid(sid, const_cast<unsigned char*>(k.sid.data()))) return k.name;
  }
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "unreadable SID";
  std::string name = text;
  LocalFree(text);
  return name;
}

// The owner and the DACL's entries of `object` (opened with READ_CONTROL). An entry that is not an
// access-allowed one is named by its type ("denied: ...", "type N"). False when the security cannot be
// read or the object has no DACL at all (a null DACL, which grants everyone everything).
inline bool ReadAccessList(HANDLE object, std::string& owner, std::vector<AccessRow>& rows) {
  PSID owner_sid = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner_sid,
                      nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  owner = owner_sid != nullptr ? AccountName(owner_sid) : "none";
  rows.clear();
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      // Allowed and denied entries share one layout.
      const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
      const std::string name = AccountName(const_cast<DWORD*>(&allowed->SidStart));
      rows.push_back({header->AceType == ACCESS_ALLOWED_ACE_TYPE ? name : "denied: " + name, allowed->Mask});
    } else {
      rows.push_back({"type " + std::to_string(header->AceType), 0});
    }
  }
  const bool has_dacl = dacl != nullptr;
  LocalFree(descriptor);
  return has_dacl;
}

}  // namespace vostrel
