/*
 * Wraps one platform::SharedSegment with a remembered size that never exceeds the segment's real
 * size. Create and Open close any earlier segment first, so a failure leaves size zero and nothing
 * mapped. Read, Write and both views then work only within that remembered size, and Write and
 * View also need a writable mapping.
 */
#include "exchange/shared_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "exchange/full_object_name.h"

namespace vostrel {

ESharedMemory::ESharedMemory(ESharedMemory&& other) noexcept
    : segment_(std::move(other.segment_)), size_(std::exchange(other.size_, 0)) {}

ESharedMemory& ESharedMemory::operator=(ESharedMemory&& other) noexcept {
  if (this != &other) {
    segment_ = std::move(other.segment_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ESharedMemory::~ESharedMemory() { Close(); }

bool ESharedMemory::Create(std::u16string_view name, std::uint32_t size, bool global, platform::Error* error,
                           bool* existed) {
  // Closing first zeroes the size, so every failing return below leaves the object closed.
  Close();
  segment_ = platform::SharedSegment::CreateOrOpen(SegmentObjectName(name, global), size, existed, error);
  if (!segment_.IsValid()) return false;
  // Bound to the real size: a caller asking for more than an existing segment holds must not read or
  // write past its end.
  size_ = static_cast<std::uint32_t>(std::min<std::size_t>(size, segment_.size()));
  // A new segment comes zero-filled from the platform; an existing one keeps its contents.
  return true;
}

bool ESharedMemory::Open(std::u16string_view name, std::uint32_t size, bool global, platform::Error* error) {
  Close();
  segment_ = platform::SharedSegment::Open(SegmentObjectName(name, global), error);
  if (!segment_.IsValid()) return false;
  // Asking for 4000 bytes of a 1024-byte segment remembers 1024. The cast back cannot overflow
  // because the minimum never exceeds the requested uint32 size.
  size_ = static_cast<std::uint32_t>(std::min<std::size_t>(size, segment_.size()));
  return true;
}

void ESharedMemory::Close() {
  segment_.Close();
  size_ = 0;
}

bool ESharedMemory::Exists(std::u16string_view name, bool global, platform::Error* error) {
  return platform::SharedSegment::Exists(SegmentObjectName(name, global), error);
}

bool ESharedMemory::Read(void* buffer, std::uint32_t length) {
  if (!segment_.IsValid() || size_ == 0) return false;
  // A length above the remembered size is cut to it: 8000 against 4000 copies 4000 bytes and
  // leaves the rest of `buffer` as it was.
  std::memcpy(buffer, segment_.data(), std::min(length, size_));
  return true;
}

bool ESharedMemory::Write(const void* buffer, std::uint32_t length) {
  if (!segment_.writable() || size_ == 0) return false;
  std::memcpy(segment_.data(), buffer, std::min(length, size_));
  return true;
}

std::span<char> ESharedMemory::View() const {
  if (!segment_.writable()) return {};
  return {static_cast<char*>(segment_.data()), size_};
}

std::span<const char> ESharedMemory::ReadView() const {
  if (!segment_.IsValid() || size_ == 0) return {};
  return {static_cast<const char*>(segment_.data()), size_};
}

}  // namespace vostrel
