// The files in /dev/shm of the objects under a prefix that some process holds.
#include "tests/support/backend_objects.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/object_path.h"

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

struct BlockedEventName::State {
  std::string path;
};

BlockedEventName::BlockedEventName(std::u16string_view full_name) {
  std::string path = platform::linux_backend::ObjectPath(platform::linux_backend::ObjectKind::kEvent, full_name);
  if (path.empty()) return;
  const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Past the umask: readable by every account, which the layer refuses to use.
  const bool shared = fchmod(fd, 0644) == 0;
  close(fd);
  if (!shared) {
    unlink(path.c_str());
    return;
  }
  state_ = std::make_unique<State>(State{std::move(path)});
}

BlockedEventName::~BlockedEventName() {
  if (state_ != nullptr) unlink(state_->path.c_str());
}

}  // namespace vostrel
