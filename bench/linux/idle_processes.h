#pragma once
// Extra idle processes, so that a measurement sees a machine with as many processes as a desktop or more.

#include <sys/types.h>

#include <vector>

namespace vostrel {

// Starts `count` processes that sleep until they are killed, and that die with the process that started
// them whatever happens to it. Safe to call from a process with threads: the children only wait.
class IdleProcesses {
 public:
  explicit IdleProcesses(int count);
  ~IdleProcesses();
  IdleProcesses(const IdleProcesses&) = delete;
  IdleProcesses& operator=(const IdleProcesses&) = delete;

  // False when fewer than the asked-for processes could be started.
  bool complete() const { return complete_; }
  int started() const { return static_cast<int>(children_.size()); }

 private:
  std::vector<pid_t> children_;
  bool complete_ = false;
};

// How many processes the machine runs now.
int CountProcesses();

}  // namespace vostrel
