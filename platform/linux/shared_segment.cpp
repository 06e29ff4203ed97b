// Shared segments on Linux: a file in /dev/shm, held and removed as shm_object.h describes, mapped whole.
#include "platform/shared_segment.h"

#include <sys/mman.h>

#include <utility>

#include "platform/linux/object_path.h"
#include "platform/linux/shm_object.h"

namespace vostrel::platform {

struct SharedSegment::Native {
  Native(linux_backend::ShmObject held, void* view, std::size_t view_size)
      : object(std::move(held)), mapping(view), mapping_size(view_size) {}
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  // The view goes before the object that holds the segment.
  ~Native() { munmap(mapping, mapping_size); }

  linux_backend::ShmObject object;
  void* mapping;
  std::size_t mapping_size;
};

void SharedSegment::NativeDeleter::operator()(Native* native) const noexcept { delete native; }

namespace {

// Maps an opened or created segment file whole and takes it into an owner: an existing segment keeps its
// own size, and the mapping covers that and nothing more.
std::unique_ptr<SharedSegment::Native, SharedSegment::NativeDeleter> Map(linux_backend::ShmObject object, bool writable,
                                                                         Error* error) {
  const std::size_t real_size = object.size();
  if (real_size == 0) {
    SetError(error, Error::kIncompatible);
    return nullptr;
  }
  void* data = mmap(nullptr, real_size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, object.fd(), 0);
  if (data == MAP_FAILED) {
    SetError(error, Error::kOutOfResources);
    return nullptr;
  }
  return std::unique_ptr<SharedSegment::Native, SharedSegment::NativeDeleter>(
      new SharedSegment::Native(std::move(object), data, real_size));
}

}  // namespace

SharedSegment SharedSegment::CreateOrOpen(std::u16string_view name, std::size_t size, bool* existed, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kSegment, name, error);
  if (path.empty()) return {};
  bool created = false;
  linux_backend::ShmObject object = linux_backend::ShmObject::CreateOrOpen(path, size, {}, &created, error);
  if (!object.IsValid()) return {};
  auto native = Map(std::move(object), true, error);
  if (native == nullptr) return {};
  if (existed != nullptr) *existed = !created;
  void* const data = native->mapping;
  const std::size_t real_size = native->mapping_size;
  return Adopt(data, real_size, true, std::move(native));
}

SharedSegment SharedSegment::Open(std::u16string_view name, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kSegment, name, error);
  if (path.empty()) return {};
  linux_backend::ShmObject object = linux_backend::ShmObject::OpenExisting(path, error);
  if (!object.IsValid()) return {};
  auto native = Map(std::move(object), false, error);
  if (native == nullptr) return {};
  void* const data = native->mapping;
  const std::size_t real_size = native->mapping_size;
  return Adopt(data, real_size, false, std::move(native));
}

bool SharedSegment::Exists(std::u16string_view name, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kSegment, name, error);
  if (path.empty()) return false;
  // Opening takes away a stale segment; the probe then lets go at once.
  return linux_backend::ShmObject::OpenExisting(path, error).IsValid();
}

}  // namespace vostrel::platform

namespace vostrel::platform {

// A segment's file keeps the exact size it was made with.
std::size_t SharedSegment::SizeGranularity() { return 1; }

}  // namespace vostrel::platform
