#include "tests/support/thread_with_stack.h"

#include <windows.h>

namespace vostrel {

bool RunOnThreadWithStack(std::size_t stack_bytes, const std::function<void()>& work) {
  // The size is what the thread reserves: without the flag it is only what is committed at first, and the
  // reservation stays the executable's default.
  HANDLE thread = ::CreateThread(
      nullptr, stack_bytes,
      [](void* argument) -> DWORD {
        (*static_cast<const std::function<void()>*>(argument))();
        return 0;
      },
      const_cast<std::function<void()>*>(&work), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return true;
}

}  // namespace vostrel
