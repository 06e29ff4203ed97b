#include "exchange/publish_document.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>

namespace vostrel {

void PublishDocument(ESharedMemory& segment, const std::string& document) {
  const std::span<char> view = segment.View();
  if (view.empty()) return;
  // The document and its terminating NUL, cut at the end of the view.
  const std::size_t length = std::min(document.size() + 1, view.size());
  const auto byte = [&](std::size_t i) { return i < document.size() ? document[i] : '\0'; };
  // The first byte is cleared on its own before the body changes, and gets its final value last, both as
  // release stores: a reader that acquires the final '<' sees the whole body behind it, on any processor,
  // and ThreadSanitizer knows it. (Only a fence would also keep every body store behind the clearing store
  // on a weakly ordered processor, and ThreadSanitizer refuses fences; a body store seen early can only
  // tear a copy while the rewrite runs, and the reader confirms every copy with a second one.)
  std::atomic_ref<char> first(view[0]);
  first.store('\0', std::memory_order_release);
  if (length > 1) {
    std::memcpy(view.data() + 1, document.data() + 1, std::min(document.size(), length) - 1);
    if (length > document.size()) view[length - 1] = '\0';
  }
  first.store(byte(0), std::memory_order_release);
}

}  // namespace vostrel
