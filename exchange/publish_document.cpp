#include "exchange/publish_document.h"

#include <algorithm>
#include <atomic>
#include <span>

void PublishDocument(ESharedMemory& segment, const std::string& document) {
  const std::span<char> view = segment.View();
  if (view.empty()) return;
  // The document and its terminating NUL, cut at the end of the view.
  const std::size_t length = std::min(document.size() + 1, view.size());
  const auto byte = [&](std::size_t i) { return i < document.size() ? document[i] : '\0'; };
  // Every store is a release store: a reader that acquires any new byte also sees the first byte cleared
  // before it, and one that acquires the final first byte sees everything behind it. On x86 and x64 these
  // are plain stores; elsewhere the order holds just as well, and ThreadSanitizer knows it.
  std::atomic_ref<char> first(view[0]);
  first.store('\0', std::memory_order_release);
  for (std::size_t i = 1; i < length; ++i) std::atomic_ref<char>(view[i]).store(byte(i), std::memory_order_release);
  first.store(byte(0), std::memory_order_release);
}
