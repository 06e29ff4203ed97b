/*
 * Runs work on a POSIX thread with a chosen stack size and waits for it to end.
 */
#include "tests/support/thread_with_stack.h"

#include <pthread.h>

namespace vostrel {

bool RunOnThreadWithStack(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // A size below the system's minimum fails here, and then no thread starts.
  const bool sized = pthread_attr_setstacksize(&attributes, stack_bytes) == 0;
  pthread_t thread;
  const bool started = sized && pthread_create(
                                    &thread, &attributes,
                                    [](void* argument) -> void* {
                                      (*static_cast<const std::function<void()>*>(argument))();
                                      return nullptr;
                                    },
                                    const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  // Joining before returning keeps `work`, which the thread gets by address, alive while it runs.
  if (started) pthread_join(thread, nullptr);
  return started;
}

}  // namespace vostrel
