#pragma once
// The lifetime of named objects on Linux: a file in /dev/shm that exists exactly while a process holds it.
//
// Windows removes a named object when its last handle closes, also when a process dies. A file in /dev/shm
// stays until someone unlinks it, so the holders mark themselves with a shared flock(2) on their own
// descriptor, which the kernel drops when the descriptor's last copy closes (exit, SIGKILL):
// - A creator builds the object as an unnamed file (O_TMPFILE), fills it, takes its shared lock and only
//   then links it under its name (failing if the name is taken). A linked object therefore always has a
//   holder, unless every holder is gone.
// - An opener takes a shared lock too. Before that it tries an exclusive lock without waiting: when that
//   succeeds nobody holds the object, it is stale (its holders died), and the opener unlinks it.
// - After taking its shared lock, an opener checks that its descriptor's file is still the one linked
//   under the name (same device and inode): between open and lock the object may have been removed.
// - The last closer, found by an exclusive lock that succeeds without waiting, unlinks the object.
// Whoever holds the exclusive lock on a linked object removes it before letting go, so a shared lock taken
// on a file that is still linked afterwards means the object is live. Every exclusive lock is short, but its
// holder may be stopped (SIGSTOP, Ctrl+Z, a debugger) while it holds it: no lock is ever waited for; an
// opener retries for a short bounded time and then fails with Error::kBusy.
//
// Storage: tmpfs allocates a page at its first touch, also a read, and a mapping that touches a page it
// cannot get dies of SIGBUS. A creator therefore allocates the whole file before linking it, and an opener
// allocates any page that is still missing (a file this account made by other means may be sparse); on a
// full /dev/shm both fail with Error::kOutOfResources instead.
//
// Access: files are created with mode 0600; an existing file is used only when it is a regular file owned
// by this account, root included (/dev/shm is writable by all, so anyone may plant a file under a name), and
// open to nobody else. Anything else under the name is looked at without opening it (no FIFO or device is
// ever opened). Descriptors are close-on-exec.

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>

#include "platform/error.h"
#include "platform/linux/unique_fd.h"

namespace vostrel {

namespace platform::linux_backend {

// One holder's open, shared-locked descriptor of an object file. Move-only.
class ShmObject {
 public:
  ShmObject() = default;
  ShmObject(ShmObject&& other) noexcept;
  ShmObject& operator=(ShmObject&& other) noexcept;
  ShmObject(const ShmObject&) = delete;
  ShmObject& operator=(const ShmObject&) = delete;
  ~ShmObject() { Close(); }

  bool IsValid() const { return fd_.IsValid(); }
  int fd() const { return fd_.get(); }
  // The file's size when it was opened.
  std::size_t size() const { return size_; }

  // False once the file has no name left (its link count is 0): it was removed from outside while held, and
  // whoever creates the name now makes another object. True too when the file cannot be looked at.
  bool HasName() const;

  // Lets go; the last holder removes the object.
  void Close();

  // Opens the live object at `path`, removing a stale one on the way; Error::kNotFound when none,
  // kAccessDenied for another account's file or one open to others, kIncompatible when the name holds
  // something else than a regular file, kBusy when another process keeps it locked.
  static ShmObject OpenExisting(const std::string& path, Error* error);

  // Opens the live object at `path`, or creates it with `size` bytes that start with `contents` and are
  // zero after them. `created` tells which happened.
  static ShmObject CreateOrOpen(const std::string& path, std::size_t size, std::span<const std::byte> contents,
                                bool* created, Error* error);

 private:
  // The waiting an open may still do for other processes' locks.
  class Patience;

  ShmObject(UniqueFd fd, std::string path, std::size_t size);
  static ShmObject OpenExisting(const std::string& path, Patience& patience, Error* error);

  UniqueFd fd_;
  std::string path_;
  std::size_t size_ = 0;
  // A child forked without exec shares the descriptor and its lock with us; it must not touch the lock.
  pid_t owner_ = 0;
};

}  // namespace platform::linux_backend

}  // namespace vostrel
