#pragma once
// Security for the objects this program creates: owned by the creating account, with a DACL that grants full
// access to the creating account (the token user's SID), SYSTEM and the Administrators group, and nothing to
// anyone else. The record in the segment carries a password. The creator is named by its SID: the "owner
// rights" form of the SDDL locks out even the creator on some systems.
//
// An object that the driver's service must open after we created it also grants the two accounts services
// run under, NetworkService and LocalService (the telephony service is one of them, not SYSTEM), the rights
// asked for; one that every account must use grants Everyone just the rights of that use (never the right to
// change the list or the owner); never a null DACL, which would let anyone change the list too.
//
// Run elevated as another account (an administrator's name and password typed into the elevation prompt of a
// standard user's session), the token user is that account, not the person at the screen: objects that person
// must read or signal also grant the account logged on to this session the rights of that use.
//
// Existing objects are opened with the rights the caller needs; the system's access check decides.

#include <windows.h>

#include <vector>

namespace vostrel {

namespace platform::win32 {

// The token user's SID of this process; empty when it cannot be read.
std::vector<unsigned char> CurrentUserSid();

// The SID of the account logged on to this process's session (the interactive user); empty when the session
// has none (a service's session 0) or it cannot be looked up.
std::vector<unsigned char> SessionUserSid();

class OwnerOnlySecurity {
 public:
  // `all_access`: the object kind's full rights (SECTION_ALL_ACCESS, EVENT_ALL_ACCESS). `service_access`:
  // the rights of NetworkService and LocalService; `everyone_access`: the rights of every account (the
  // Everyone group); `session_user_access`: the rights of `session_user` (by default the account logged on to
  // this session) when that is not the token user; 0 leaves them out.
  explicit OwnerOnlySecurity(DWORD all_access, DWORD service_access = 0, DWORD everyone_access = 0,
                             DWORD session_user_access = 0);
  OwnerOnlySecurity(DWORD all_access, DWORD service_access, DWORD everyone_access, DWORD session_user_access,
                    std::vector<unsigned char> session_user);
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  // Attributes for a Create call: the DACL above and a handle that is not inherited. When the DACL could
  // not be built, the object gets the system's default security rather than no object at all.
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  std::vector<unsigned char> user_;
  std::vector<DWORD> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace platform::win32

}  // namespace vostrel
