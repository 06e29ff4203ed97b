// The files in /dev/shm of the objects under a prefix that some process holds.
#include "tests/support/backend_objects.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vostrel {

std::vector<std::string> HeldBackendObjects(const std::string& prefix) {
  std::vector<std::string> files;
  DIR* dir = opendir("/dev/shm");
  if (dir == nullptr) return files;
  const std::string marker = "." + prefix + ".";
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    if (!file.starts_with("vostrel.") || file.find(marker) == std::string::npos) continue;
    // A file that nobody holds is what a killed holder leaves: no open or probe finds it any more. Tidy
    // it away; only a held file is an object that still exists.
    const std::string path = "/dev/shm/" + file;
    // O_NONBLOCK: a FIFO that a test left under the name must not keep us waiting for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    } else {
      files.push_back(file);
    }
    if (fd >= 0) close(fd);
  }
  closedir(dir);
  return files;
}

}  // namespace vostrel
