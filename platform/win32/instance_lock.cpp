// Instance locks on Windows: a named mutex owned by the thread that took it. The system abandons it when
// that thread or its process ends, and the next owner takes an abandoned mutex as free: its holder is gone.
#include "platform/instance_lock.h"

#include <windows.h>

#include <string>

#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace vostrel::platform {

struct InstanceLock::Native {
  win32::UniqueHandle mutex;

  ~Native() {
    if (mutex.IsValid()) ReleaseMutex(mutex.get());
  }
};

InstanceLock::InstanceLock() = default;
InstanceLock::InstanceLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}
InstanceLock::InstanceLock(InstanceLock&& other) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept = default;
InstanceLock::~InstanceLock() = default;

InstanceLock InstanceLock::TryAcquire(std::u16string_view full_name, Error* error) {
  const std::wstring name = win32::NativeObjectName(full_name, error);
  if (name.empty()) return {};
  win32::OwnerOnlySecurity security(MUTEX_ALL_ACCESS);
  win32::UniqueHandle mutex(CreateMutexW(security.attributes(), FALSE, name.c_str()));
  if (!mutex.IsValid()) {
    win32::SetLastErrorTo(error);
    return {};
  }
  switch (WaitForSingleObject(mutex.get(), 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
      break;
    case WAIT_TIMEOUT:
      SetError(error, Error::kBusy);
      return {};
    default:
      SetError(error, Error::kSystem);
      return {};
  }
  auto native = std::make_unique<Native>();
  native->mutex = std::move(mutex);
  SetError(error, Error::kNone);
  return InstanceLock(std::move(native));
}

}  // namespace vostrel::platform
