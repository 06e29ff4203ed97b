/*
 * Opens a file for writing as a stdio stream. Without owner_only it truncates and creates with
 * mode 0666, less the umask; with it, a link is refused, and only a regular file that we own is
 * narrowed to 0600 and emptied. Any failure returns null with a reason in error_text.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vostrel::platform {

UniqueFile OpenOutputFile(const std::string& path, bool owner_only, std::string& error_text) {
  // owner_only leaves out O_TRUNC so that a file refused by the checks below is not emptied.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (owner_only ? O_NOFOLLOW : O_TRUNC);
  const int fd = open(path.c_str(), flags, owner_only ? 0600 : 0666);
  if (fd < 0) {
    error_text = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return nullptr;
  }
  if (owner_only) {
    // Narrowed before anything is written into it: an existing file keeps its mode otherwise.
    struct stat info {};
    const char* refusal = nullptr;
    if (fstat(fd, &info) != 0) {
      refusal = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
      refusal = "not a regular file";
    } else if (info.st_uid != geteuid()) {
      refusal = "another account owns it";
    } else if (fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0) {
      refusal = std::strerror(errno);
    }
    if (refusal != nullptr) {
      error_text = refusal;
      close(fd);
      return nullptr;
    }
  }
  UniqueFile file(fdopen(fd, "wb"));
  if (file == nullptr) {
    error_text = std::strerror(errno);
    // The stream never took the descriptor, so it is closed here.
    close(fd);
  }
  return file;
}

}  // namespace vostrel::platform
