// What stands under an object's name on Windows: the object is opened for a look (which neither creates
// nor keeps it), as the kind asked for and, when another kind holds the name, as the other kind; its
// owner comes from its security descriptor.
#include "platform/object_diagnostics.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"
#include "textutil/utf_convert.h"

// A section's size as the system keeps it (whole pages). Not in the SDK's headers; stable in ntdll.
extern "C" LONG NTAPI NtQuerySection(HANDLE section, int information_class, void* information, ULONG length,
                                     SIZE_T* returned);

namespace vostrel::platform {
namespace {

using win32::UniqueHandle;

constexpr int kSectionBasicInformation = 0;
struct SectionBasicInformation {
  void* base;
  ULONG attributes;
  LARGE_INTEGER size;
};

constexpr DWORD kEventQueryState = 0x0001;

UniqueHandle OpenAs(ObjectType type, const std::wstring& name, DWORD extra_rights) {
  if (type == ObjectType::kSegment)
    return UniqueHandle(OpenFileMappingW(SECTION_QUERY | extra_rights, FALSE, name.c_str()));
  return UniqueHandle(OpenEventW(SYNCHRONIZE | kEventQueryState | extra_rights, FALSE, name.c_str()));
}

const char* KindName(ObjectType type) { return type == ObjectType::kSegment ? "section" : "event"; }

std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "unknown SID";
  std::string result = WideToUtf8(win32::FromWide(text));
  LocalFree(text);
  return result;
}

// "account DOMAIN\NAME (S-1-...)", or "SID S-1-..." for a SID without an account.
// "DOMAIN\NAME"; empty for a SID without an account.
std::string AccountName(PSID sid) {
  wchar_t name[256];
  wchar_t domain[256];
  DWORD name_size = 256;
  DWORD domain_size = 256;
  SID_NAME_USE use{};
  if (!LookupAccountSidW(nullptr, sid, name, &name_size, domain, &domain_size, &use)) return {};
  std::wstring account(domain, domain_size);
  if (!account.empty()) account += L'\\';
  account.append(name, name_size);
  return WideToUtf8(win32::FromWide(account));
}

std::string Owner(PSID sid) {
  const std::string name = AccountName(sid);
  return name.empty() ? "SID " + SidText(sid) : "account " + name + " (" + SidText(sid) + ")";
}

void ReadOwner(HANDLE object, NamedObjectInfo& info) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return;
  }
  if (owner != nullptr && IsValidSid(owner)) {
    info.owner = Owner(owner);
    info.owner_name = AccountName(owner);
    info.owner_id = SidText(owner);
    std::vector<unsigned char> own = win32::CurrentUserSid();
    info.own = !own.empty() && EqualSid(owner, own.data());
  }
  LocalFree(descriptor);
}

}  // namespace

NamedObjectInfo InspectNamedObject(ObjectType type, std::u16string_view full_name) {
  NamedObjectInfo info;
  const std::wstring name = win32::NativeObjectName(full_name);
  if (name.empty()) return info;
  info.location = WideToUtf8(win32::FromWide(name));

  UniqueHandle object = OpenAs(type, name, READ_CONTROL);
  // Whoever made it may grant us less than a look at its owner.
  if (!object.IsValid() && GetLastError() == ERROR_ACCESS_DENIED) object = OpenAs(type, name, 0);
  const DWORD error = object.IsValid() ? ERROR_SUCCESS : GetLastError();
  if (object.IsValid() || error == ERROR_ACCESS_DENIED) {
    info.present = true;
    info.kind = "file";  // the kind the layer makes under that name
  } else if (error == ERROR_INVALID_HANDLE) {
    // The name space is one for every kind of object: another kind holds the name.
    const ObjectType other = type == ObjectType::kSegment ? ObjectType::kEvent : ObjectType::kSegment;
    info.present = true;
    object = OpenAs(other, name, READ_CONTROL);
    info.kind = object.IsValid() || GetLastError() == ERROR_ACCESS_DENIED ? KindName(other) : "object of another kind";
  } else {
    return info;
  }
  if (!object.IsValid()) return info;
  ReadOwner(object.get(), info);
  if (type == ObjectType::kSegment && info.kind == "file") {
    SectionBasicInformation section{};
    if (NtQuerySection(object.get(), kSectionBasicInformation, &section, sizeof section, nullptr) >= 0 &&
        section.size.QuadPart > 0) {
      info.size = static_cast<std::uint64_t>(section.size.QuadPart);
    }
  }
  return info;
}

std::string DescribeNamedObject(ObjectType type, std::u16string_view full_name) {
  const NamedObjectInfo info = InspectNamedObject(type, full_name);
  if (!info.present) return {};
  std::string text = info.kind == "file" ? KindName(type) : info.kind;
  text += " " + info.location;
  text += info.owner.empty() ? std::string(", owner not readable") : ", owned by " + info.owner;
  return text;
}

}  // namespace vostrel::platform
