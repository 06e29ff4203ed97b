#pragma once
// Named shared-memory segments, mapped whole: for reading and writing by their creator, for reading by a
// process that only opens one.
//
// A segment exists exactly while some process holds a SharedSegment of it: the last owner to close (or a
// process that ends, however it ends) takes it away, and no later CreateOrOpen or Exists finds the old
// contents. Names follow platform/object_name.h.

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/error.h"

namespace vostrel::platform {

class SharedSegment {
 public:
  // Backend state: the OS handles that keep the segment alive and mapped; letting go of it unmaps.
  struct Native;
  // Defined by the backend, where Native is complete; the rest of the class is written once for both.
  struct NativeDeleter {
    void operator()(Native* native) const noexcept;
  };

  SharedSegment() noexcept;
  SharedSegment(SharedSegment&& other) noexcept;
  SharedSegment& operator=(SharedSegment&& other) noexcept;
  SharedSegment(const SharedSegment&) = delete;
  SharedSegment& operator=(const SharedSegment&) = delete;
  ~SharedSegment();

  // Creates the segment `name` with `size` zero bytes, or opens the existing one, which keeps its own size
  // and contents. Maps the whole segment for reading and writing. `existed`, when given, tells which of the
  // two happened. Fails (invalid result) for a size of 0.
  static SharedSegment CreateOrOpen(std::u16string_view name, std::size_t size, bool* existed = nullptr,
                                    Error* error = nullptr);

  // Opens the existing segment `name`, which keeps its own size and contents, and maps it whole for reading
  // only, asking for no more: a segment whose list grants this account just reading opens too. Creates
  // nothing. Error::kNotFound when there is none.
  static SharedSegment Open(std::u16string_view name, Error* error = nullptr);

  // True when a segment of that name exists and this account may open it for reading. Keeps nothing open.
  static bool Exists(std::u16string_view name, Error* error = nullptr);

  // The unit in which the system keeps a segment's size: 1 where it keeps the exact size (Linux), the page
  // size where it keeps whole pages (Windows). size() of an opened segment is a multiple of it.
  static std::size_t SizeGranularity();

  bool IsValid() const { return data_ != nullptr; }
  // First byte of the mapping; null when invalid. Writable only when writable() says so: a store into a
  // segment that Open mapped ends the process.
  void* data() const { return data_; }
  // True for a segment that CreateOrOpen mapped; false for one that Open mapped, or an invalid one.
  bool writable() const { return writable_; }
  // The segment's real size in bytes, which for an existing segment may differ from the size asked for;
  // 0 when invalid.
  std::size_t size() const { return size_; }

  // Unmaps and releases the segment. Closing an invalid owner does nothing.
  void Close();

 private:
  // A valid owner of the backend's mapping of `size` bytes at `data`.
  static SharedSegment Adopt(void* data, std::size_t size, bool writable,
                             std::unique_ptr<Native, NativeDeleter> native);

  void* data_ = nullptr;
  bool writable_ = false;
  std::size_t size_ = 0;
  std::unique_ptr<Native, NativeDeleter> native_;
};

}  // namespace vostrel::platform
