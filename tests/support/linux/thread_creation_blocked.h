#pragma once
// While one of these lives, no thread can be made in this process, as when memory or address space for a
// new thread's stack runs out: the default stack size is set beyond any address space, so std::thread
// throws std::system_error. Works in sanitizer builds too (their interceptors pass the failure on).

#include <pthread.h>

#include <cstddef>

class ThreadCreationBlocked {
 public:
  ThreadCreationBlocked() {
    saved_ = pthread_getattr_default_np(&previous_) == 0;
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    blocked_ = saved_ && pthread_attr_setstacksize(&huge, std::size_t{1} << 50) == 0 &&
               pthread_setattr_default_np(&huge) == 0;
    pthread_attr_destroy(&huge);
  }
  ~ThreadCreationBlocked() {
    if (!saved_) return;
    pthread_setattr_default_np(&previous_);
    pthread_attr_destroy(&previous_);
  }
  ThreadCreationBlocked(const ThreadCreationBlocked&) = delete;
  ThreadCreationBlocked& operator=(const ThreadCreationBlocked&) = delete;

  // False when the default could not be changed: the test cannot run.
  bool blocked() const { return blocked_; }

 private:
  pthread_attr_t previous_{};
  bool saved_ = false;
  bool blocked_ = false;
};
