// Shared segments on Linux: a file in /dev/shm, held and removed as shm_object.h describes, mapped whole.
#include "platform/shared_segment.h"

#include <sys/mman.h>

#include <utility>

#include "platform/linux/object_path.h"
#include "platform/linux/shm_object.h"

namespace platform {

struct SharedSegment::Native {
  linux_backend::ShmObject object;
};

SharedSegment::SharedSegment() noexcept = default;

SharedSegment::SharedSegment(SharedSegment&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      native_(std::move(other.native_)) {}

SharedSegment& SharedSegment::operator=(SharedSegment&& other) noexcept {
  if (this != &other) {
    Close();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    native_ = std::move(other.native_);
  }
  return *this;
}

SharedSegment::~SharedSegment() { Close(); }

namespace {

struct Mapped {
  void* data = nullptr;
  std::size_t size = 0;
};

// Maps an opened or created segment file whole: an existing segment keeps its own size, and the mapping
// covers that and nothing more.
Mapped Map(const linux_backend::ShmObject& object, Error* error) {
  const std::size_t real_size = object.size();
  if (real_size == 0) {
    SetError(error, Error::kIncompatible);
    return {};
  }
  void* data = mmap(nullptr, real_size, PROT_READ | PROT_WRITE, MAP_SHARED, object.fd(), 0);
  if (data == MAP_FAILED) {
    SetError(error, Error::kOutOfResources);
    return {};
  }
  return {data, real_size};
}

}  // namespace

SharedSegment SharedSegment::Adopt(void* data, std::size_t size, std::unique_ptr<Native> native) {
  SharedSegment segment;
  segment.data_ = data;
  segment.size_ = size;
  segment.native_ = std::move(native);
  return segment;
}

SharedSegment SharedSegment::CreateOrOpen(std::u16string_view name, std::size_t size, bool* existed, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kSegment, name, error);
  if (path.empty()) return {};
  bool created = false;
  auto native = std::make_unique<Native>();
  native->object = linux_backend::ShmObject::CreateOrOpen(path, size, {}, &created, error);
  if (!native->object.IsValid()) return {};
  const Mapped mapped = Map(native->object, error);
  if (mapped.data == nullptr) return {};
  if (existed != nullptr) *existed = !created;
  return Adopt(mapped.data, mapped.size, std::move(native));
}

SharedSegment SharedSegment::Open(std::u16string_view name, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kSegment, name, error);
  if (path.empty()) return {};
  auto native = std::make_unique<Native>();
  native->object = linux_backend::ShmObject::OpenExisting(path, error);
  if (!native->object.IsValid()) return {};
  const Mapped mapped = Map(native->object, error);
  if (mapped.data == nullptr) return {};
  return Adopt(mapped.data, mapped.size, std::move(native));
}

bool SharedSegment::Exists(std::u16string_view name, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kSegment, name, error);
  if (path.empty()) return false;
  // Opening takes away a stale segment; the probe then lets go at once.
  return linux_backend::ShmObject::OpenExisting(path, error).IsValid();
}

void SharedSegment::Close() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  native_.reset();
}

}  // namespace platform
