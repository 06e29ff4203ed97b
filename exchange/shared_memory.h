#pragma once
// One mapped view of a named shared-memory segment, with a probe for whether a segment exists.
//
// Names follow platform/object_name.h: `global` puts the segment into the machine-wide name space, and a
// full name of 260 characters or more fails. A segment created here is accessible to the creating account
// only, never to every account: the user-data segment carries the user's password.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/shared_segment.h"

namespace vostrel {

class ESharedMemory {
 public:
  ESharedMemory() = default;
  ESharedMemory(ESharedMemory&& other) noexcept;
  ESharedMemory& operator=(ESharedMemory&& other) noexcept;
  ESharedMemory(const ESharedMemory&) = delete;
  ESharedMemory& operator=(const ESharedMemory&) = delete;
  virtual ~ESharedMemory();

  // Releases any earlier view, then creates the segment (`size` zero bytes) or opens the existing one and
  // maps it read/write. True when mapped; a failure leaves the object closed. The remembered size is
  // `size`, but never more than the segment's real size: an existing segment keeps its own. `error`, when
  // given, tells why it failed; `existed`, when given, whether the segment existed already (decided by the
  // create itself, so that of two processes creating at once exactly one learns that it made the segment).
  bool Create(std::u16string_view name, std::uint32_t size, bool global, platform::Error* error = nullptr,
              bool* existed = nullptr);

  // Releases any earlier view, then opens the existing segment and maps it read-only, creating nothing:
  // for a reader, which must never make what only the driver makes, nor ask for more than reading. True when mapped; a
  // failure leaves the object closed, with platform::Error::kNotFound in `error` when there is no segment. The
  // remembered size is `size`, but never more than the segment's real size.
  bool Open(std::u16string_view name, std::uint32_t size, bool global, platform::Error* error = nullptr);

  // Releases the view and the segment. Closing a closed object does nothing.
  void Close();

  // True when a segment of that name exists and may be opened for reading. Keeps nothing open.
  // `error`, when given, tells why not (platform::Error::kNotFound when there is none).
  static bool Exists(std::u16string_view name, bool global, platform::Error* error = nullptr);

  // Copies min(length, remembered size) bytes from the start of the view into `buffer`, raw and without
  // any lock. False, with `buffer` untouched, when nothing is mapped.
  bool Read(void* buffer, std::uint32_t length);
  // The mirror image of Read, into the view. False, writing nothing, also for a segment that Open mapped.
  bool Write(const void* buffer, std::uint32_t length);

  bool IsOpen() const { return segment_.IsValid(); }

  // The mapped view up to the remembered size, for a writer that orders its stores itself
  // (exchange/publish_document.h); empty when nothing is mapped or Open mapped it (read-only).
  std::span<char> View() const;
  // The mapped view up to the remembered size, for a reader that orders its loads itself
  // (exchange/published_document.h), whichever way it was mapped; empty when nothing is mapped.
  std::span<const char> ReadView() const;

 private:
  platform::SharedSegment segment_;
  std::uint32_t size_ = 0;
};

}  // namespace vostrel
