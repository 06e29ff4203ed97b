#pragma once
// What stands under an object's name, for messages after an open or a create failed: the user must learn
// which object is in the way and whom it belongs to, not only that the open failed.

#include <string>
#include <string_view>

namespace platform {

enum class ObjectType { kSegment, kEvent };

// A short description in UTF-8 of what stands under `full_name` (names as in platform/object_name.h), for
// example "file /dev/shm/vostrel.seg.g..Tapix4UserDataSharedMemory, owned by account mallory (uid 1001),
// mode 0644". Empty when nothing stands there or nothing can be learned of it.
std::string DescribeNamedObject(ObjectType type, std::u16string_view full_name);

}  // namespace platform
