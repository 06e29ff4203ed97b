#pragma once
// Taking the login record's document out of the driver's segment: what happened, and the bytes.
//
// The driver writes the segment without any lock, and a rewrite may overlap a copy. A copy is taken as a
// sequence lock's reader takes one: the first byte is loaded with acquire before the body is copied (so a
// '<' published by a release store brings the body written before it) and again after; a first byte that
// differs says a rewrite ran during the copy. The first byte holds no counter, so a whole rewrite between
// the two loads goes unseen, and a driver may write in its own way: a copy therefore counts only when the
// next copy holds the same document, and a copy that no other confirmed is never handed out.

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

// What one copy of the segment found.
enum class SegmentCopy {
  kFailed,             // nothing could be copied
  kCopied,             // the buffer holds the copy; its first byte says whether anything is published
  kChangedDuringCopy,  // the first byte changed during the copy: a rewrite overlapped it
};

// One copy of the mapped segment `view` into `buffer`, as much as fits, the rest of `buffer` cleared; the
// first byte is loaded with acquire before and after the body. `copy_body`, when given, copies the body
// instead of memcpy (a test's seam for a rewrite during the copy).
SegmentCopy CopyPublishedBytes(
    std::span<const char> view, std::span<char> buffer,
    const std::function<void(std::span<char> to, std::span<const char> from)>& copy_body = {});

// The copying rule on its own: `copy` fills the buffer it is given (the segment's size) and says what it
// found; `pause` is called after each try that saw no '<' or a rewrite. Returns kDocument with the agreed
// document, kNothingPublished or kKeptChanging.
PublishedDocument AgreeOnCopies(std::size_t size, const std::function<SegmentCopy(std::span<char>)>& copy,
                                const std::function<void()>& pause);

}  // namespace vostrel
