#pragma once
// While one of these lives, no thread can be made in this process, as when memory or address space for a
// new thread's stack runs out: std::thread throws std::system_error. Where the system offers no way to
// bring that about, blocked() is false and the test that needs it skips.

#include <memory>

namespace vostrel {

class ThreadCreationBlocked {
 public:
  ThreadCreationBlocked();
  ~ThreadCreationBlocked();
  ThreadCreationBlocked(const ThreadCreationBlocked&) = delete;
  ThreadCreationBlocked& operator=(const ThreadCreationBlocked&) = delete;

  // Whether this system lets a test block thread creation at all.
  static bool Supported();
  // False when thread creation could not be blocked: the test cannot run.
  bool blocked() const { return blocked_; }

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
  bool blocked_ = false;
};

}  // namespace vostrel
