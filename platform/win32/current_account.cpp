// The current account on Windows: its login name, the machine's name, the account's domain and the token
// user's security identifier.
#include "platform/current_account.h"

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"

namespace vostrel::platform {
namespace {

std::u16string UserName() {
  std::wstring name(257, L'\0');  // UNLEN + 1
  DWORD size = static_cast<DWORD>(name.size());
  if (!GetUserNameW(name.data(), &size) || size == 0) return {};
  name.resize(size - 1);  // the count includes the terminating NUL
  return win32::FromWide(name);
}

std::u16string ComputerName() {
  DWORD size = 0;
  GetComputerNameExW(ComputerNameNetBIOS, nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetComputerNameExW(ComputerNameNetBIOS, name.data(), &size)) return {};
  name.resize(size);
  return win32::FromWide(name);
}

// The domain the account belongs to. A local account's domain is the machine itself, which is no domain:
// empty then, as on a machine in a workgroup.
std::u16string DomainName(std::vector<unsigned char>& sid, const std::u16string& computer) {
  if (sid.empty()) return {};
  wchar_t name[256];
  wchar_t domain[256];
  DWORD name_size = 256;
  DWORD domain_size = 256;
  SID_NAME_USE use{};
  if (!LookupAccountSidW(nullptr, sid.data(), name, &name_size, domain, &domain_size, &use)) return {};
  std::u16string result = win32::FromWide(std::wstring_view(domain, domain_size));
  const std::wstring a = win32::ToWide(result);
  const std::wstring b = win32::ToWide(computer);
  if (CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
      CSTR_EQUAL) {
    return {};
  }
  return result;
}

std::u16string SidText(std::vector<unsigned char>& sid) {
  if (sid.empty()) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid.data(), &text)) return {};
  std::u16string result = win32::FromWide(text);
  LocalFree(text);
  return result;
}

}  // namespace

CurrentAccount ReadCurrentAccount() {
  std::vector<unsigned char> sid = win32::CurrentUserSid();
  CurrentAccount account;
  account.user_name = UserName();
  account.computer_name = ComputerName();
  account.domain_name = DomainName(sid, account.computer_name);
  account.sid = SidText(sid);
  return account;
}

bool MayCreateGlobalObjects() {
  // The services' session needs no such right.
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session) || session == 0) return true;
  LUID right{};
  if (!LookupPrivilegeValueW(nullptr, SE_CREATE_GLOBAL_NAME, &right)) return true;
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return true;
  const win32::UniqueHandle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
  if (size == 0) return true;
  // TOKEN_PRIVILEGES holds LUIDs and DWORDs: DWORD-aligned storage for it.
  std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  if (!GetTokenInformation(token.get(), TokenPrivileges, buffer.data(), size, &size)) return true;
  const auto* held = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
  for (DWORD i = 0; i < held->PrivilegeCount; ++i) {
    const LUID_AND_ATTRIBUTES& entry = held->Privileges[i];
    if (entry.Luid.LowPart == right.LowPart && entry.Luid.HighPart == right.HighPart) {
      return (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
  }
  return false;
}

}  // namespace vostrel::platform
