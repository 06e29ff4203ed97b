#pragma once
// Taking the login record's document out of the driver's segment: what happened, and the bytes.
//
// The driver writes the segment without any lock, and a rewrite may overlap a copy: the first byte being
// '<' only tells that a write had ended when the copy began, not that it did not start again during the
// copy. A copy therefore counts only when the next copy holds the same document; a copy that no other
// confirmed is never handed out.

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "exchange/shared_memory.h"
#include "platform/error.h"

namespace vostrel {

// Copies of the segment taken before giving up, and the pause after each that shows nothing published.
inline constexpr int kPublishedDataTries = 20;
inline constexpr std::chrono::milliseconds kPublishedDataPause{10};

enum class PublishedDocumentOutcome {
  // Two consecutive copies held this document.
  kDocument,
  // No segment: no driver is loaded.
  kSegmentMissing,
  // The segment exists, but no copy began with '<' within the tries.
  kNothingPublished,
  // Copies began with '<', but no two consecutive ones agreed within the tries: the driver kept rewriting.
  kKeptChanging,
  // The name is taken by an object this account may not use: another account's, open to other accounts,
  // or not a segment at all.
  kNotAccessible,
  // Another process holds the segment locked, or kept creating and removing it.
  kBusy,
  // Out of memory, descriptors or shared-memory space, or another failure of the operating system.
  kNoResources,
};

struct PublishedDocument {
  PublishedDocumentOutcome outcome = PublishedDocumentOutcome::kSegmentMissing;
  // The platform's reason when opening the segment failed; kNone otherwise.
  platform::Error error = platform::Error::kNone;
  // What stands under the segment's name when it could not be used (who owns it), for messages.
  std::string object;
  // With kDocument: the copy's bytes up to its first NUL, at most the segment's size.
  std::string document;
};

// Copies the user-data segment through `segment` until two consecutive copies that begin with '<' agree,
// within kPublishedDataTries copies and with kPublishedDataPause after each copy that does not begin with
// '<'. The mapping is released again before the function returns: the reader alone never keeps a segment
// alive whose driver is gone.
PublishedDocument ReadPublishedDocument(ESharedMemory& segment);

// The copying rule on its own: `copy` fills the buffer it is given (the segment's size) and returns false
// when nothing could be copied; `pause` is called after each try that saw no '<'. Returns kDocument with
// the agreed document, kNothingPublished or kKeptChanging.
PublishedDocument AgreeOnCopies(std::size_t size, const std::function<bool(std::span<char>)>& copy,
                                const std::function<void()>& pause);

}  // namespace vostrel
