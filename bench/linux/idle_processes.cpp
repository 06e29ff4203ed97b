/*
 * Forks idle children that are killed when their parent dies, and reaps them on destruction;
 * CountProcesses counts the numeric entries of /proc, giving 0 when /proc cannot be opened.
 */
#include "idle_processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vostrel {

IdleProcesses::IdleProcesses(int count) {
  const pid_t parent = getpid();
  for (int i = 0; i < count; ++i) {
    const pid_t child = fork();
    // Stops at the first failed fork, and complete_ then stays false.
    if (child < 0) return;
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Covers a parent that ended before prctl took effect, in which case the signal would never
      // come.
      if (getppid() != parent) _exit(0);
      for (;;) pause();
    }
    children_.push_back(child);
  }
  complete_ = true;
}

IdleProcesses::~IdleProcesses() {
  for (pid_t child : children_) kill(child, SIGKILL);
  for (pid_t child : children_) waitpid(child, nullptr, 0);
}

int CountProcesses() {
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return 0;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') ++count;
  }
  closedir(dir);
  return count;
}

}  // namespace vostrel
