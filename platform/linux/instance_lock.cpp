// Instance locks on Linux: an exclusive flock(2) on a file beside the objects in /dev/shm, which the
// kernel drops when the holder's descriptor closes, also on a kill. The holder removes the file before it
// lets go; an acquirer that locked a file removed meanwhile (its name now another file's or none) tries
// again, so two holders never lock two different files of one name.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux/object_path.h"
#include "platform/linux/unique_fd.h"

namespace vostrel::platform {

using linux_backend::UniqueFd;

struct InstanceLock::Native {
  UniqueFd fd;
  std::string path;

  ~Native() {
    // Removed while still locked: nobody can lock this file and think the name held.
    if (fd.IsValid()) unlink(path.c_str());
  }
};

namespace {

// Bounds the retries against holders that keep coming and going under the name.
constexpr int kAttempts = 100;

// The file's kind and owner allow its use as our lock; sets `error` when not.
bool Usable(const struct stat& info, Error* error) {
  if (!S_ISREG(info.st_mode)) {
    SetError(error, Error::kIncompatible);
    return false;
  }
  if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    SetError(error, Error::kAccessDenied);
    return false;
  }
  return true;
}

}  // namespace

InstanceLock::InstanceLock() = default;
InstanceLock::InstanceLock(std::unique_ptr<Native> native) : native_(std::move(native)) {}
InstanceLock::InstanceLock(InstanceLock&& other) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept = default;
InstanceLock::~InstanceLock() = default;

InstanceLock InstanceLock::TryAcquire(std::u16string_view full_name, Error* error) {
  std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kLock, full_name, error);
  if (path.empty()) return {};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // O_NOFOLLOW and O_NONBLOCK: a link or FIFO planted under the name is neither followed nor waited on.
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.IsValid()) {
      SetError(error, errno == EACCES || errno == EPERM                       ? Error::kAccessDenied
                      : errno == ELOOP                                        ? Error::kIncompatible
                      : errno == ENOSPC || errno == EMFILE || errno == ENFILE ? Error::kOutOfResources
                                                                              : Error::kSystem);
      return {};
    }
    struct stat held {};
    if (fstat(fd.get(), &held) != 0) {
      SetError(error, Error::kSystem);
      return {};
    }
    if (!Usable(held, error)) return {};
    int locked = -1;
    do {
      locked = flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      SetError(error, errno == EWOULDBLOCK ? Error::kBusy : Error::kSystem);
      return {};
    }
    struct stat named {};
    if (stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      auto native = std::make_unique<Native>();
      native->fd = std::move(fd);
      native->path = std::move(path);
      SetError(error, Error::kNone);
      return InstanceLock(std::move(native));
    }
    // The holder before us removed this file as it let go: the name's lock is whatever is linked now.
  }
  SetError(error, Error::kBusy);
  return {};
}

}  // namespace vostrel::platform
