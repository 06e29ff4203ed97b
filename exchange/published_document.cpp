#include "exchange/published_document.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "platform/object_diagnostics.h"

namespace vostrel {

namespace {

// The document in a copy: up to its first NUL, or the whole copy when it holds none.
std::string_view DocumentOf(std::span<const char> copy) {
  const auto end = std::find(copy.begin(), copy.end(), '\0');
  return {copy.data(), static_cast<std::size_t>(end - copy.begin())};
}

PublishedDocument Failure(platform::Error error) {
  PublishedDocument result;
  switch (error) {
    case platform::Error::kNotFound:
      result.outcome = PublishedDocumentOutcome::kSegmentMissing;
      break;
    case platform::Error::kAccessDenied:
    case platform::Error::kIncompatible:
    case platform::Error::kInvalidName:
      result.outcome = PublishedDocumentOutcome::kNotAccessible;
      break;
    case platform::Error::kBusy:
      result.outcome = PublishedDocumentOutcome::kBusy;
      break;
    default:
      result.outcome = PublishedDocumentOutcome::kNoResources;
      break;
  }
  result.error = error;
  if (result.outcome != PublishedDocumentOutcome::kSegmentMissing) {
    result.object =
        platform::DescribeNamedObject(platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true));
  }
  return result;
}

}  // namespace

SegmentCopy CopyPublishedBytes(std::span<const char> view, std::span<char> buffer,
                               const std::function<void(std::span<char>, std::span<const char>)>& copy_body) {
  if (view.empty() || buffer.empty()) return SegmentCopy::kFailed;
  const std::size_t length = std::min(view.size(), buffer.size());
  // Pairs with the driver's release store of the first byte: the body written before the '<' seen here is
  // there for the copy.
  // Only ever loaded: the view may be mapped read-only (an atomic load of a byte is a plain read).
  std::atomic_ref<char> first(const_cast<char&>(view[0]));
  const char first_before = first.load(std::memory_order_acquire);
  const std::span<char> body = buffer.subspan(1, length - 1);
  if (copy_body) {
    copy_body(body, view.subspan(1, length - 1));
  } else {
    std::memcpy(body.data(), view.data() + 1, body.size());
  }
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(length), buffer.end(), '\0');
  const char first_after = first.load(std::memory_order_acquire);
  buffer[0] = first_before;
  // A rewrite clears the first byte before it touches the body: a change says the body may be torn.
  return first_before == first_after ? SegmentCopy::kCopied : SegmentCopy::kChangedDuringCopy;
}

PublishedDocument AgreeOnCopies(std::size_t size, const std::function<SegmentCopy(std::span<char>)>& copy,
                                const std::function<void()>& pause) {
  std::vector<char> current(size, '\0');
  std::vector<char> previous(size, '\0');
  bool have_previous = false;
  bool saw_document = false;
  for (int attempt = 0; attempt < kPublishedDataTries; ++attempt) {
    const SegmentCopy found = copy(current);
    if (found == SegmentCopy::kChangedDuringCopy) saw_document = true;
    if (found != SegmentCopy::kCopied || current.empty() || current[0] != '<') {
      have_previous = false;
      pause();
      continue;
    }
    saw_document = true;
    const std::string_view document = DocumentOf(current);
    if (have_previous && DocumentOf(previous) == document) {
      PublishedDocument result;
      result.outcome = PublishedDocumentOutcome::kDocument;
      result.document = std::string(document);
      return result;
    }
    // Confirmed, or refuted, by the next copy, taken at once: a writer that just finished is not back yet.
    std::swap(current, previous);
    have_previous = true;
  }
  PublishedDocument result;
  result.outcome = saw_document ? PublishedDocumentOutcome::kKeptChanging : PublishedDocumentOutcome::kNothingPublished;
  return result;
}

PublishedDocument ReadPublishedDocument(ESharedMemory& segment) {
  platform::Error error = platform::Error::kNone;
  // Opened only, never created: a segment that vanished since the driver ended is missing, and its name
  // stays free for the next driver.
  if (!segment.Open(kUserDataSegmentName, kUserDataSegmentSize, true, &error)) return Failure(error);

  PublishedDocument result = AgreeOnCopies(
      kUserDataSegmentSize,
      [&segment](std::span<char> buffer) { return CopyPublishedBytes(segment.ReadView(), buffer); },
      [] { std::this_thread::sleep_for(kPublishedDataPause); });
  // The driver, not the reader, keeps the segment alive: a dead driver's last record must not outlive it.
  segment.Close();
  return result;
}

}  // namespace vostrel
