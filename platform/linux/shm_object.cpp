#include "platform/linux/shm_object.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/linux/unique_fd.h"

namespace vostrel {

namespace platform::linux_backend {
namespace {

// Rounds of open-or-create before giving up on processes that keep removing and creating the same name.
constexpr int kMaxAttempts = 64;

Error ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return Error::kNotFound;
    case EACCES:
    case EPERM:
      return Error::kAccessDenied;
    // Only a symbolic link makes the name unusable this way; it is not an object of ours.
    case ELOOP:
      return Error::kIncompatible;
    case ENOMEM:
    case ENOSPC:
    case EMFILE:
    case ENFILE:
    case EDQUOT:
      return Error::kOutOfResources;
    case ENAMETOOLONG:
      return Error::kInvalidName;
    case EWOULDBLOCK:
      return Error::kBusy;
    default:
      return Error::kSystem;
  }
}

int Flock(int fd, int operation) {
  int result;
  do {
    result = flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Allocates every page of the file's first `size` bytes; 0 or the error number. A file system that cannot
// allocate ahead (EOPNOTSUPP) is left to allocate as it writes: /dev/shm always can.
int Allocate(int fd, off_t size) {
  int result;
  do {
    result = fallocate(fd, 0, 0, size) == 0 ? 0 : errno;
  } while (result == EINTR);
  return result == EOPNOTSUPP ? 0 : result;
}

// True while `fd`'s file is the one linked at `path`.
bool IsLinked(int fd, const std::string& path) {
  struct stat opened {
  }, linked{};
  if (fstat(fd, &opened) != 0 || stat(path.c_str(), &linked) != 0) return false;
  return opened.st_dev == linked.st_dev && opened.st_ino == linked.st_ino;
}

// Why the file described by `info` is no object of ours; kNone when it is one: a regular file of this
// account, root's too (root would otherwise share the user's data with whoever planted the file), open to
// nobody else.
Error ObjectFileError(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return Error::kIncompatible;
  if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) return Error::kAccessDenied;
  return Error::kNone;
}

// Opens the file at `path` for reading and writing when it is an object of ours; invalid otherwise. The
// file is judged through an O_PATH descriptor, which opens nothing (a FIFO or device of someone else's is
// never opened), and then reopened through that descriptor, so what is opened is what was judged.
UniqueFd OpenObjectFile(const std::string& path, Error* error) {
  const UniqueFd probe(open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!probe.IsValid()) {
    SetError(error, ErrorFromErrno(errno));
    return {};
  }
  struct stat info {};
  const Error refused = fstat(probe.get(), &info) == 0 ? ObjectFileError(info) : Error::kSystem;
  if (refused != Error::kNone) {
    SetError(error, refused);
    return {};
  }
  const std::string self = "/proc/self/fd/" + std::to_string(probe.get());
  int fd;
  do {
    fd = open(self.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) SetError(error, ErrorFromErrno(errno));
  return UniqueFd(fd);
}

}  // namespace

// An exclusive lock is held only while its holder removes the object, so a lock that stays taken means a
// stopped holder. The waits grow from 0.1 ms to 5 ms and end after 0.2 s of sleep in all: counted in sleep,
// not in time passed, so a loaded machine still gets every retry.
class ShmObject::Patience {
 public:
  // Sleeps before the next try; false once the waiting is used up.
  bool Wait() {
    if (slept_us_ >= kBudgetUs) return false;
    const timespec pause{0, step_us_ * 1000};
    nanosleep(&pause, nullptr);
    slept_us_ += step_us_;
    step_us_ = std::min(step_us_ * 2, kMaxStepUs);
    return true;
  }

 private:
  static constexpr long kBudgetUs = 200'000;
  static constexpr long kMaxStepUs = 5'000;
  long step_us_ = 100;
  long slept_us_ = 0;
};

ShmObject::ShmObject(UniqueFd fd, std::string path, std::size_t size)
    : fd_(std::move(fd)), path_(std::move(path)), size_(size), owner_(getpid()) {}

ShmObject::ShmObject(ShmObject&& other) noexcept
    : fd_(std::move(other.fd_)),
      path_(std::move(other.path_)),
      size_(std::exchange(other.size_, 0)),
      owner_(other.owner_) {}

ShmObject& ShmObject::operator=(ShmObject&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::move(other.fd_);
    path_ = std::move(other.path_);
    size_ = std::exchange(other.size_, 0);
    owner_ = other.owner_;
  }
  return *this;
}

bool ShmObject::HasName() const {
  struct stat info {};
  return !fd_.IsValid() || fstat(fd_.get(), &info) != 0 || info.st_nlink > 0;
}

void ShmObject::Close() {
  if (!fd_.IsValid()) return;
  // The conversion to an exclusive lock drops our shared lock first; when it succeeds no one else holds
  // the object and we remove it. When it fails another holder remains and will do so.
  if (getpid() == owner_ && Flock(fd_.get(), LOCK_EX | LOCK_NB) == 0 && IsLinked(fd_.get(), path_)) {
    unlink(path_.c_str());
  }
  fd_.Reset();
  size_ = 0;
  path_.clear();
}

ShmObject ShmObject::OpenExisting(const std::string& path, Error* error) {
  Patience patience;
  return OpenExisting(path, patience, error);
}

ShmObject ShmObject::OpenExisting(const std::string& path, Patience& patience, Error* error) {
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    UniqueFd file = OpenObjectFile(path, error);
    if (!file.IsValid()) return {};
    const int fd = file.get();
    if (Flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Nobody holds it: its holders died without removing it. Remove it, as its last one would have.
      if (IsLinked(fd, path)) unlink(path.c_str());
      continue;
    }
    // Someone holds it: shared, or exclusive while removing it. Never wait on a holder that may be stopped.
    bool locked = false;
    int lock_errno = 0;
    do {
      locked = Flock(fd, LOCK_SH | LOCK_NB) == 0;
      lock_errno = locked ? 0 : errno;
    } while (!locked && lock_errno == EWOULDBLOCK && patience.Wait());
    if (!locked) {
      SetError(error, ErrorFromErrno(lock_errno));
      return {};
    }
    // Removed by its last holder, or as stale, while we were opening it.
    if (!IsLinked(fd, path)) continue;
    // The size now, with our lock held: a creator links its file only when it is complete.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
      SetError(error, Error::kSystem);
      return {};
    }
    // A file of this account that was not made here may be sparse; mapping it must not fault.
    if (const int failed = info.st_size > 0 ? Allocate(fd, info.st_size) : 0; failed != 0) {
      SetError(error, ErrorFromErrno(failed));
      return {};
    }
    return ShmObject(std::move(file), path, static_cast<std::size_t>(info.st_size));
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
  Patience patience;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    Error open_error = Error::kNone;
    ShmObject existing = OpenExisting(path, patience, &open_error);
    if (existing.IsValid()) {
      if (created != nullptr) *created = false;
      return existing;
    }
    if (open_error != Error::kNotFound) {
      SetError(error, open_error);
      return {};
    }

    UniqueFd file(open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!file.IsValid()) {
      SetError(error, ErrorFromErrno(errno));
      return {};
    }
    const int fd = file.get();
    ShmObject fresh(std::move(file), path, size);
    // The process's umask must not make the file unusable to its own account. The storage is allocated
    // before the name appears, so that no holder's first touch of a page can fail.
    int failed_errno = 0;
    if (fchmod(fd, 0600) != 0) {
      failed_errno = errno;
    } else if (const int failed = Allocate(fd, static_cast<off_t>(size)); failed != 0) {
      failed_errno = failed;
    } else if (ftruncate(fd, static_cast<off_t>(size)) != 0 || !WriteAll(fd, contents.data(), contents.size(), 0) ||
               Flock(fd, LOCK_SH | LOCK_NB) != 0) {
      // ftruncate: a file system that cannot allocate ahead has not set the size yet. Nobody else can
      // reach the unnamed file, so its lock is free.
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
    fresh.fd_.Reset();
    if (failed_errno == EEXIST) continue;  // someone else created it first: open theirs
    SetError(error, ErrorFromErrno(failed_errno));
    return {};
  }
  SetError(error, Error::kBusy);
  return {};
}

}  // namespace platform::linux_backend

}  // namespace vostrel
