#pragma once
// Polls a condition with a generous bound instead of sleeping a fixed time.

#include <chrono>
#include <functional>
#include <thread>

namespace vostrel {

// True as soon as `done` holds; false when it still does not after `timeout`.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace vostrel
