// What stands under an object's name on Linux: the file in /dev/shm, looked at without following or opening it.
#include "platform/object_diagnostics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/linux/account_name.h"
#include "platform/linux/object_path.h"

namespace vostrel::platform {
namespace {

// Checked in this order, so each mode gets one name; a mode none of the tests match is reported as
// "special file". Callers pass lstat results, so a link under the name is named as a link, not as
// its target.
const char* FileKind(mode_t mode) {
  if (S_ISREG(mode)) return "file";
  if (S_ISDIR(mode)) return "directory";
  if (S_ISLNK(mode)) return "symbolic link";
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISSOCK(mode)) return "socket";
  if (S_ISCHR(mode)) return "character device";
  if (S_ISBLK(mode)) return "block device";
  return "special file";
}

using linux_backend::AccountName;

// "account NAME (uid N)", or "uid N" for a uid without an account.
std::string Owner(uid_t uid) {
  const std::string number = "uid " + std::to_string(uid);
  const std::string name = AccountName(uid);
  return name.empty() ? number : "account " + name + " (" + number + ")";
}

// Every type other than kSegment maps to the event file. No error pointer is passed, so an invalid
// name yields an empty path, which callers treat as nothing there.
std::string ObjectFile(ObjectType type, std::u16string_view full_name) {
  return linux_backend::ObjectPath(
      type == ObjectType::kSegment ? linux_backend::ObjectKind::kSegment : linux_backend::ObjectKind::kEvent,
      full_name);
}

}  // namespace

// Empty when the name is invalid or nothing stands under it.
std::string DescribeNamedObject(ObjectType type, std::u16string_view full_name) {
  const std::string path = ObjectFile(type, full_name);
  struct stat info {};
  if (path.empty() || lstat(path.c_str(), &info) != 0) return {};
  char mode[8];
  // Keeps the permission bits plus setuid, setgid and sticky, as four octal digits: an owner-only
  // file gives "0600"; the eight-byte buffer holds up to "7777" and its terminator.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  // For example "file /dev/shm/vostrel.evt..., owned by uid 1000, mode 0600" for an owner without
  // an account.
  return std::string(FileKind(info.st_mode)) + " " + path + ", owned by " + Owner(info.st_uid) + ", mode " + mode;
}

NamedObjectInfo InspectNamedObject(ObjectType type, std::u16string_view full_name) {
  NamedObjectInfo result;
  // Filled even when lstat fails, so a caller can show where it looked; present stays false then.
  result.location = ObjectFile(type, full_name);
  struct stat info {};
  if (result.location.empty() || lstat(result.location.c_str(), &info) != 0) return result;
  result.present = true;
  result.kind = FileKind(info.st_mode);
  result.owner = Owner(info.st_uid);
  result.owner_name = AccountName(info.st_uid);
  result.owner_id = std::to_string(info.st_uid);
  result.own = info.st_uid == geteuid();
  // Only a regular file reports a size; for other kinds it keeps its default.
  if (S_ISREG(info.st_mode)) result.size = static_cast<std::uint64_t>(info.st_size);
  return result;
}

}  // namespace vostrel::platform
