#pragma once
// A named lock that one process at a time holds for as long as it keeps it, and that the system lets go of
// when the process ends, however it ends (a crash, a hard kill). It tells "another instance runs" from
// something only a running instance holds: an object that other programs merely open for a while (an
// event a reader waits on, a segment it maps) proves nothing. Names follow platform/object_name.h (name
// spaces, the test prefix); on Windows they share the one name space of segments and events, so a lock
// needs a name of its own.

#include <memory>
#include <string_view>

#include "platform/error.h"

namespace vostrel::platform {

class InstanceLock {
 public:
  InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Lets go of the lock. On Windows the thread that took it must let it go (or end).
  ~InstanceLock();

  // Takes the lock named `full_name` without waiting. Invalid, with Error::kBusy, when another process holds
  // it; with kInvalidName, kAccessDenied (another account's lock), kIncompatible (something else under the
  // name) or kSystem otherwise.
  static InstanceLock TryAcquire(std::u16string_view full_name, Error* error = nullptr);

  bool IsValid() const { return native_ != nullptr; }

 private:
  struct Native;
  explicit InstanceLock(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace vostrel::platform
