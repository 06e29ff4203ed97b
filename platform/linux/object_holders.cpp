// Holders of the named objects on Linux: every process's descriptors and mappings, from /proc, matched
// against the objects' files in /dev/shm by device and inode (a removed name still matches its holders).
#include "platform/object_holders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/linux/account_name.h"
#include "platform/linux/object_path.h"

namespace vostrel::platform {
namespace {

// Closes the directory when the pointer leaves scope, on every return path.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// With present false, Is never matches, so an object whose file is missing or not regular collects
// no holders.
struct FileId {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool Is(dev_t other_device, ino_t other_inode) const {
    return present && device == other_device && inode == other_inode;
  }
};

FileId IdOf(const HeldObject& object) {
  const std::string path = linux_backend::ObjectPath(
      object.type == ObjectType::kSegment ? linux_backend::ObjectKind::kSegment : linux_backend::ObjectKind::kEvent,
      object.full_name);
  struct stat info {};
  // lstat, so a link or other non-regular file planted under the name gives no id rather than its
  // target's.
  if (path.empty() || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return {true, info.st_dev, info.st_ino};
}

// Reads errno, so it must come straight after the failed call.
bool AccessRefused() { return errno == EACCES || errno == EPERM; }

// The executable's file name; the kernel's short name of the process when the executable cannot be read.
std::string ProgramOf(const std::string& dir) {
  char target[4096];
  // readlink writes no terminator and stops at 4095 bytes here; zero or failure falls back to
  // comm.
  const ssize_t length = readlink((dir + "/exe").c_str(), target, sizeof target - 1);
  if (length > 0) {
    std::string path(target, static_cast<std::size_t>(length));
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, keeping the whole string.
    return path.substr(path.rfind('/') + 1);
  }
  std::string name;
  if (UniqueFile comm{std::fopen((dir + "/comm").c_str(), "re")}) {
    char line[64] = {};
    if (std::fgets(line, sizeof line, comm.get()) != nullptr) name = line;
  }
  // comm ends in a newline, which is dropped.
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

std::string AccountOf(const std::string& dir) {
  struct stat info {};
  // The /proc directory's owner gives the process's uid; empty when the process has already ended.
  if (stat(dir.c_str(), &info) != 0) return {};
  const std::string name = linux_backend::AccountName(info.st_uid);
  return name.empty() ? std::to_string(info.st_uid) : name;
}

// Marks in `held` (one flag pair per object) what the process's descriptors and mappings hold. False when
// the process could not be looked into; a process that ended meanwhile holds nothing and counts as seen.
bool LookInto(const std::string& dir, const std::vector<FileId>& files, std::vector<ObjectHolder>& held) {
  // Only EACCES or EPERM counts as refused; any other failure, such as ENOENT for a process that
  // ended, leaves the process counted as seen.
  bool refused = false;
  if (UniqueDir fds{opendir((dir + "/fd").c_str())}) {
    while (const dirent* entry = readdir(fds.get())) {
      if (entry->d_name[0] == '.') continue;
      struct stat info {};
      // stat follows the descriptor's link, so it yields the device and inode of the opened file,
      // also when that file's name was removed.
      if (stat((dir + "/fd/" + entry->d_name).c_str(), &info) != 0) continue;
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].Is(info.st_dev, info.st_ino)) held[i].handle = true;
      }
    }
  } else {
    refused = AccessRefused();
  }
  if (UniqueFile maps{std::fopen((dir + "/maps").c_str(), "re")}) {
    char line[4352];
    while (std::fgets(line, sizeof line, maps.get()) != nullptr) {
      unsigned major_number = 0;
      unsigned minor_number = 0;
      unsigned long long inode = 0;
      // A maps line reads "address perms offset major:minor inode path", with the device numbers
      // in hex. For "... 00:1a 12345 /dev/shm/x" it gives major 0, minor 0x1a, inode 12345. An
      // inode of 0 marks an anonymous mapping, which is skipped.
      if (std::sscanf(line, "%*s %*s %*s %x:%x %llu", &major_number, &minor_number, &inode) != 3 || inode == 0)
        continue;
      const dev_t device = makedev(major_number, minor_number);
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].Is(device, static_cast<ino_t>(inode))) held[i].mapping = true;
      }
    }
  } else {
    refused = refused || AccessRefused();
  }
  return !refused;
}

}  // namespace

ObjectHolders FindObjectHolders(std::span<const HeldObject> objects) {
  ObjectHolders result;
  // One holder list per object, in the order of objects.
  result.holders.resize(objects.size());
  std::vector<FileId> files;
  for (const HeldObject& object : objects) files.push_back(IdOf(object));
  // When no object has a file, every list stays empty and no limit is set, without scanning /proc.
  if (std::none_of(files.begin(), files.end(), [](const FileId& file) { return file.present; })) return result;

  UniqueDir proc{opendir("/proc")};
  if (proc == nullptr) {
    result.limit = "/proc cannot be read, so no holders can be found";
    return result;
  }
  const int self = static_cast<int>(getpid());
  while (const dirent* entry = readdir(proc.get())) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Only names that parse whole as a positive number are processes; our own process is left out.
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == self) continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    // Fresh flags for each process, so one process's findings never carry into the next.
    std::vector<ObjectHolder> held(files.size());
    if (!LookInto(dir, files, held)) ++result.unseen_processes;
    std::string program;
    std::string account;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!held[i].handle && !held[i].mapping) continue;
      // Looked up at most once per process, and only for a process that holds something.
      if (program.empty()) program = ProgramOf(dir);
      if (account.empty()) account = AccountOf(dir);
      held[i].pid = static_cast<int>(pid);
      held[i].program = program;
      held[i].account = account;
      result.holders[i].push_back(held[i]);
    }
  }
  for (auto& list : result.holders) {
    // readdir gives no particular order, so each list is put in ascending pid order here.
    std::sort(list.begin(), list.end(), [](const ObjectHolder& a, const ObjectHolder& b) { return a.pid < b.pid; });
  }
  if (result.unseen_processes > 0) {
    // The explanation depends on whether we run as root, since only then has the system refused
    // access outright.
    result.limit = std::to_string(result.unseen_processes) +
                   (geteuid() == 0 ? " processes could not be looked into: the system refuses it even to root"
                                   : " processes could not be looked into (other accounts'); as root they can");
  }
  return result;
}

}  // namespace vostrel::platform
