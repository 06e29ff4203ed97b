// Windows has no process-wide default for the stacks of new threads that a test could raise beyond the
// address space: thread creation is not blocked here, and the tests that need it skip.
#include "tests/support/thread_creation_blocked.h"

namespace vostrel {

struct ThreadCreationBlocked::Saved {};

bool ThreadCreationBlocked::Supported() { return false; }

ThreadCreationBlocked::ThreadCreationBlocked() = default;
ThreadCreationBlocked::~ThreadCreationBlocked() = default;

}  // namespace vostrel
