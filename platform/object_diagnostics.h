#pragma once
// What stands under an object's name, for messages after an open or a create failed: the user must learn
// which object is in the way and whom it belongs to, not only that the open failed.

#include <cstdint>
#include <string>
#include <string_view>

namespace vostrel::platform {

enum class ObjectType { kSegment, kEvent };

// A short description in UTF-8 of what stands under `full_name` (names as in platform/object_name.h), for
// example "file /dev/shm/vostrel.seg.g..Tapix4UserDataSharedMemory, owned by account mallory (uid 1001),
// mode 0644". Empty when nothing stands there or nothing can be learned of it.
std::string DescribeNamedObject(ObjectType type, std::u16string_view full_name);

// The same facts one by one, for tools that show them as a table or as JSON. Nothing is opened, created or
// removed: a stale object (its holders gone) shows as present.
struct NamedObjectInfo {
  bool present = false;
  // Where the object lives: its file on Linux.
  std::string location;
  // "file" for what the layer makes, otherwise what else stands there ("directory", "FIFO", ...).
  std::string kind;
  // "account NAME (uid N)", or "uid N" for an owner without an account.
  std::string owner;
  // The same apart: the account's name (empty when it has none) and its id (the uid, or the SID on Windows).
  std::string owner_name;
  std::string owner_id;
  // The owner is the calling process's own account.
  bool own = false;
  // Size in bytes as the system keeps it: a file's exact size on Linux, a section's in whole pages on Windows.
  std::uint64_t size = 0;
};
NamedObjectInfo InspectNamedObject(ObjectType type, std::u16string_view full_name);

}  // namespace vostrel::platform
