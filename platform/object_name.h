#pragma once
// Names of kernel objects (shared segments and named events), in the form callers know from Windows.
//
// A full name is "Global\Base", "Local\Base" or plain "Base":
// - "Global\" names one object for the whole machine, the same for every process and every user session.
//   An object is still usable only by the account that created it (and the administrator), see below.
// - "Local\" or no prefix names an object of the caller's own login session: the same base name in two
//   sessions, or for two accounts, gives two different objects.
// Names are case-sensitive. A full name holds at most 259 characters (UTF-16 code units); one of 260 or
// more, an empty base name, or a base name with a backslash or NUL is refused with Error::kInvalidName.
//
// Access: every object is created accessible to the creating account only. An object of the same name that
// another account owns, or that is open to other accounts, is refused with Error::kAccessDenied rather
// than used: the user-data segment carries a password.
//
// Test isolation: when the environment variable VOSTREL_OBJECT_PREFIX is set and not empty, every object
// name lives under that prefix, so processes with different prefixes never see each other's objects. The
// prefix does not count towards the 259 characters.

#include <cstddef>
#include <optional>
#include <string_view>

namespace vostrel::platform {

// Characters of the name buffer, terminating NUL included.
inline constexpr std::size_t kObjectNameCapacity = 260;
inline constexpr std::u16string_view kGlobalNamespace = u"Global\\";
inline constexpr std::u16string_view kLocalNamespace = u"Local\\";
inline constexpr const char* kObjectPrefixVariable = "VOSTREL_OBJECT_PREFIX";

enum class NameScope { kGlobal, kSession };

struct ObjectName {
  NameScope scope = NameScope::kSession;
  std::u16string_view base;
};

// Splits a full name into its name space and base name; none when the name is invalid (see above).
std::optional<ObjectName> ParseObjectName(std::u16string_view full_name);

}  // namespace vostrel::platform
