#include "platform/posix/shm_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace platform::posix {
namespace {

// Rounds of open-or-create before giving up on processes that keep removing and creating the same name.
constexpr int kMaxAttempts = 64;

Error ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT: return Error::kNotFound;
    case EACCES:
    case EPERM:
    case ELOOP: return Error::kAccessDenied;
    case ENOMEM:
    case ENOSPC:
    case EMFILE:
    case ENFILE:
    case EDQUOT: return Error::kOutOfResources;
    case ENAMETOOLONG: return Error::kInvalidName;
    default: return Error::kSystem;
  }
}

int Flock(int fd, int operation) {
  int result;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// True while `fd`'s file is the one linked at `path`.
bool IsLinked(int fd, const std::string& path) {
  struct stat opened {}, linked {};
  if (fstat(fd, &opened) != 0 || stat(path.c_str(), &linked) != 0) return false;
  return opened.st_dev == linked.st_dev && opened.st_ino == linked.st_ino;
}

// An object of ours: a regular file of this account (root may use any account's), open to nobody else.
bool IsOwnObject(const struct stat& info) {
  const uid_t self = geteuid();
  return S_ISREG(info.st_mode) && (info.st_uid == self || self == 0) && (info.st_mode & 077) == 0;
}

bool WriteAll(int fd, std::span<const std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ShmObject::ShmObject(int fd, std::string path, std::size_t size)
    : fd_(fd), path_(std::move(path)), size_(size), owner_(getpid()) {}

ShmObject::ShmObject(ShmObject&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      size_(std::exchange(other.size_, 0)),
      owner_(other.owner_) {}

ShmObject& ShmObject::operator=(ShmObject&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    size_ = std::exchange(other.size_, 0);
    owner_ = other.owner_;
  }
  return *this;
}

void ShmObject::Close() {
  if (fd_ < 0) return;
  // The conversion to an exclusive lock drops our shared lock first; when it succeeds no one else holds
  // the object and we remove it. When it fails another holder remains and will do so.
  if (getpid() == owner_ && Flock(fd_, LOCK_EX | LOCK_NB) == 0 && IsLinked(fd_, path_)) {
    unlink(path_.c_str());
  }
  close(fd_);
  fd_ = -1;
  size_ = 0;
  path_.clear();
}

ShmObject ShmObject::OpenExisting(const std::string& path, Error* error) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrorFromErrno(errno));
      return {};
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !IsOwnObject(info)) {
      close(fd);
      SetError(error, Error::kAccessDenied);
      return {};
    }
    if (Flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Nobody holds it: its holders died without removing it. Remove it, as its last one would have.
      if (IsLinked(fd, path)) unlink(path.c_str());
      close(fd);
      continue;
    }
    if (Flock(fd, LOCK_SH) != 0) {
      const int saved = errno;
      close(fd);
      SetError(error, ErrorFromErrno(saved));
      return {};
    }
    if (!IsLinked(fd, path)) {
      // Removed by its last holder, or as stale, while we were opening it.
      close(fd);
      continue;
    }
    // The size now, with our lock held: a creator links its file only when it is complete.
    if (fstat(fd, &info) != 0) {
      close(fd);
      SetError(error, Error::kSystem);
      return {};
    }
    return ShmObject(fd, path, static_cast<std::size_t>(info.st_size));
  }
  SetError(error, Error::kBusy);
  return {};
}

ShmObject ShmObject::CreateOrOpen(const std::string& path, std::size_t size, std::span<const std::byte> contents,
                                  bool* created, Error* error) {
  if (size == 0 || contents.size() > size) {
    SetError(error, Error::kInvalidArgument);
    return {};
  }
  const std::size_t slash = path.rfind('/');
  const std::string directory = path.substr(0, slash);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    Error open_error = Error::kNone;
    ShmObject existing = OpenExisting(path, &open_error);
    if (existing.IsValid()) {
      if (created != nullptr) *created = false;
      return existing;
    }
    if (open_error != Error::kNotFound) {
      SetError(error, open_error);
      return {};
    }

    const int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      SetError(error, ErrorFromErrno(errno));
      return {};
    }
    ShmObject fresh(fd, path, size);
    // The process's umask must not make the file unusable to its own account.
    int failed_errno = 0;
    if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0 || !WriteAll(fd, contents) ||
        Flock(fd, LOCK_SH) != 0) {
      failed_errno = errno;
    } else {
      // Publishing: the name appears complete and held, or not at all.
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (created != nullptr) *created = true;
        return fresh;
      }
      failed_errno = errno;
    }
    // Never linked: closing the unnamed file removes it, and the unlink of Close finds nothing of ours.
    close(std::exchange(fresh.fd_, -1));
    if (failed_errno == EEXIST) continue;  // someone else created it first: open theirs
    SetError(error, ErrorFromErrno(failed_errno));
    return {};
  }
  SetError(error, Error::kBusy);
  return {};
}

}  // namespace platform::posix
