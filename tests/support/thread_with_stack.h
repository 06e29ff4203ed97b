#pragma once
// A thread with a stack of a given size, for tests that must show that deep input cannot exhaust a small
// stack: the standard library's threads have no say over their stack.

#include <cstddef>
#include <functional>

namespace vostrel {

// Runs `work` on a thread of its own whose stack holds `stack_bytes`, and waits for it to end. False when
// the thread could not be made.
bool RunOnThreadWithStack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace vostrel
