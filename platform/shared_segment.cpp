// What both backends of SharedSegment share: ownership moves with the object, and closing lets go of the
// backend's state, which unmaps the view and releases the segment.
#include "platform/shared_segment.h"

#include <utility>

namespace vostrel::platform {

SharedSegment::SharedSegment() noexcept = default;

SharedSegment::SharedSegment(SharedSegment&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      writable_(std::exchange(other.writable_, false)),
      size_(std::exchange(other.size_, 0)),
      native_(std::move(other.native_)) {}

SharedSegment& SharedSegment::operator=(SharedSegment&& other) noexcept {
  if (this != &other) {
    Close();
    data_ = std::exchange(other.data_, nullptr);
    writable_ = std::exchange(other.writable_, false);
    size_ = std::exchange(other.size_, 0);
    native_ = std::move(other.native_);
  }
  return *this;
}

SharedSegment::~SharedSegment() { Close(); }

SharedSegment SharedSegment::Adopt(void* data, std::size_t size, bool writable,
                                   std::unique_ptr<Native, NativeDeleter> native) {
  SharedSegment segment;
  segment.data_ = data;
  segment.writable_ = writable;
  segment.size_ = size;
  segment.native_ = std::move(native);
  return segment;
}

void SharedSegment::Close() {
  data_ = nullptr;
  writable_ = false;
  size_ = 0;
  native_.reset();
}

}  // namespace vostrel::platform
