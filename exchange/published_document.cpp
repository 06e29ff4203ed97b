#include "exchange/published_document.h"

#include <algorithm>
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

PublishedDocument AgreeOnCopies(std::size_t size, const std::function<bool(std::span<char>)>& copy,
                                const std::function<void()>& pause) {
  std::vector<char> current(size, '\0');
  std::vector<char> previous(size, '\0');
  bool have_previous = false;
  bool saw_document = false;
  for (int attempt = 0; attempt < kPublishedDataTries; ++attempt) {
    if (!copy(current) || current.empty() || current[0] != '<') {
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
      [&segment](std::span<char> buffer) {
        return segment.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
      },
      [] { std::this_thread::sleep_for(kPublishedDataPause); });
  // The driver, not the reader, keeps the segment alive: a dead driver's last record must not outlive it.
  segment.Close();
  return result;
}

}  // namespace vostrel
