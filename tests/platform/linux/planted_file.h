#pragma once
// A file put under an object's name by a process of some account, as an intruder, a killed holder or a
// stopped one leaves it. A forked child makes it as that account and, when asked, keeps holding a lock on
// it (stopped with SIGSTOP or not) until the PlantedFile ends.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "other_account.h"

namespace vostrel {

enum class FileType { kRegular, kDirectory, kFifo, kSymlink };
enum class HeldLock { kNone, kShared, kExclusive };

struct PlantOptions {
  FileType type = FileType::kRegular;
  // Exactly this mode (no umask); ignored for symbolic links.
  mode_t mode = 0600;
  // Size of a regular file, left sparse.
  off_t size = 0;
  // Target of a symbolic link.
  std::string target{};
  HeldLock lock = HeldLock::kNone;
  // The holder stops itself (SIGSTOP) once it holds its lock, as under Ctrl+Z or a debugger.
  bool stopped = false;
};

class PlantedFile {
 public:
  PlantedFile() = default;
  PlantedFile(const PlantedFile&) = delete;
  PlantedFile& operator=(const PlantedFile&) = delete;
  // Kills the holder and removes the file.
  ~PlantedFile();

  // Makes the file at `path` as `account`. False, with the reason in `why`, when it could not.
  bool Plant(const std::string& path, const Account& account, const PlantOptions& options, std::string* why);

  // Kills the holder, leaving the file as a killed process leaves it.
  void KillHolder();

  // What lstat showed right after planting.
  const struct stat& info() const { return info_; }

 private:
  std::string path_;
  FileType type_ = FileType::kRegular;
  pid_t holder_ = -1;
  struct stat info_ {};
};

}  // namespace vostrel
