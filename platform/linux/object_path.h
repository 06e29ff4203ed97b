#pragma once
// Where a named object lives on Linux: one file in the shared-memory file system /dev/shm.
//
// The file name is "vostrel.<kind>.<scope>.<prefix>.<base>":
// - kind: "seg" for segments, "evt" for events, "lck" for instance locks, so that the kinds never meet;
// - scope: "g" for "Global\" names; for session names "s<uid>.<session>", with the login manager's session
//   of the calling process (or "single" where no login manager runs, "none" for a process outside every
//   session): an account's session names are its own, per login session;
// - prefix: the value of VOSTREL_OBJECT_PREFIX, empty when unset;
// - base: the base name in UTF-8.
// '%', '/', control characters and unpaired surrogates are written as %XX or %uXXXX escapes (and '.' as
// well in the prefix), so that different names never share a file. A file name that would exceed the
// file system's 255 bytes becomes "vostrel.<kind>.~" and the SHA-256 of the rest.

#include <string>
#include <string_view>

#include "platform/error.h"

namespace vostrel {

namespace platform::linux_backend {

inline constexpr const char* kObjectDirectory = "/dev/shm";

enum class ObjectKind { kSegment, kEvent, kLock };

// The full path of the object's file; empty, with Error::kInvalidName, when the name is invalid.
std::string ObjectPath(ObjectKind kind, std::u16string_view full_name, Error* error = nullptr);

}  // namespace platform::linux_backend

}  // namespace vostrel
