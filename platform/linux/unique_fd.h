#pragma once
// File descriptors of the Linux backend: an owner that closes its descriptor, and writing a whole buffer.

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <utility>

namespace vostrel {

namespace platform::linux_backend {

// Owns one descriptor and closes it when it goes. Move-only.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  bool IsValid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Closes the descriptor held so far and takes `fd`.
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Writes all `size` bytes at `data`, resuming after partial writes and interruptions by signals: at the
// descriptor's file position, or at `offset` in the file when it is not negative. False on failure.
inline bool WriteAll(int fd, const void* data, std::size_t size, off_t offset = -1) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = offset < 0 ? write(fd, bytes + done, size - done)
                                 : pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform::linux_backend

}  // namespace vostrel
