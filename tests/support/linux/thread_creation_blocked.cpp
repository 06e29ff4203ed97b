// The default stack size of new threads is set beyond any address space. Works in sanitizer builds too
// (their interceptors pass the failure on).
#include "tests/support/thread_creation_blocked.h"

#include <pthread.h>

#include <cstddef>

namespace vostrel {

struct ThreadCreationBlocked::Saved {
  pthread_attr_t previous{};
};

bool ThreadCreationBlocked::Supported() { return true; }

ThreadCreationBlocked::ThreadCreationBlocked() {
  auto saved = std::make_unique<Saved>();
  if (pthread_getattr_default_np(&saved->previous) != 0) return;
  saved_ = std::move(saved);
  pthread_attr_t huge;
  pthread_attr_init(&huge);
  blocked_ = pthread_attr_setstacksize(&huge, std::size_t{1} << 50) == 0 && pthread_setattr_default_np(&huge) == 0;
  pthread_attr_destroy(&huge);
}

ThreadCreationBlocked::~ThreadCreationBlocked() {
  if (!saved_) return;
  pthread_setattr_default_np(&saved_->previous);
  pthread_attr_destroy(&saved_->previous);
}

}  // namespace vostrel
