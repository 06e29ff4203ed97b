#include "platform/win32/native_name.h"

#include <windows.h>

#include <optional>

#include "platform/object_name.h"
#include "platform/win32/unique_handle.h"

namespace vostrel {

namespace platform::win32 {
namespace {

// The prefix as this process's environment holds it now; empty when unset. Read from the system's block,
// which platform::SetEnvironmentValue keeps in step with the C runtime's copy.
std::wstring ObjectPrefix() {
  std::wstring name(kObjectPrefixVariable,
                    kObjectPrefixVariable + std::char_traits<char>::length(kObjectPrefixVariable));
  std::wstring value(64, L'\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);
  }
}

// A backslash would open a folder of the object name space, and '.' ends the prefix: both are escaped,
// with '%' itself, so that two prefixes never give one name.
void AppendEscapedPrefix(std::wstring& out, std::wstring_view prefix) {
  static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  for (const wchar_t c : prefix) {
    if (c == L'\\' || c == L'.' || c == L'%') {
      out += L'%';
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
}

}  // namespace

std::wstring NativeObjectName(std::u16string_view full_name, Error* error) {
  const std::optional<ObjectName> name = ParseObjectName(full_name);
  if (!name) {
    SetError(error, Error::kInvalidName);
    return {};
  }
  // A plain name means the session's name space, the same as "Local\" (for a service in session 0 the
  // system would take a plain name as global).
  std::wstring native = name->scope == NameScope::kGlobal ? L"Global\\" : L"Local\\";
  if (const std::wstring prefix = ObjectPrefix(); !prefix.empty()) {
    AppendEscapedPrefix(native, prefix);
    native += L'.';
  }
  native += ToWide(name->base);
  return native;
}

}  // namespace platform::win32

}  // namespace vostrel
