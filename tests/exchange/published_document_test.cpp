// The copying rule of the reader: a copy counts only when the next copy holds the same document.
#include "exchange/published_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vostrel {

namespace {

// One scripted run of AgreeOnCopies: what each copy finds, and the outcome, the document, and the
// number of copies and pauses expected.
struct CopiesCase {
  const char* name;
  // What each copy finds in a segment of 16 bytes; a copy past the end of the list finds the last entry.
  // "!" stands for a copy that fails, "~" for one that a rewrite overlapped.
  std::vector<std::string> copies;
  PublishedDocumentOutcome outcome;
  std::string document;
  // Counts every copy taken, the agreeing one included; pauses come only after empty, failed or
  // overlapped copies, never after two copies that merely differ.
  int copies_taken;
  int pauses;
};

// In "published after two empty tries", copies 1 and 2 are empty and each earns a pause, copy 3
// finds "<a/>", and copy 4, past the list's end, repeats it, so agreement comes at four copies and
// two pauses.
TEST(AgreeOnCopiesTest, ACopyCountsOnlyWhenTheNextOneAgrees) {
  const std::string kLongest(16, '<');
  // "always changing" ends its twenty copies on "<19/>" then "<20/>" and never reads the 21st
  // entry; "agreeing only on the last try" shows that the copy which agrees counts toward that
  // limit.
  const std::vector<CopiesCase> cases = {
      {"stable record", {"<a/>"}, PublishedDocumentOutcome::kDocument, "<a/>", 2, 0},
      {"torn first copy", {"<a/b>", "<b/>", "<b/>"}, PublishedDocumentOutcome::kDocument, "<b/>", 3, 0},
      {"bytes after the NUL do not matter",
       {std::string("<a/>\0x", 6), std::string("<a/>\0y", 6)},
       PublishedDocumentOutcome::kDocument,
       "<a/>",
       2,
       0},
      {"no NUL: the whole segment", {kLongest}, PublishedDocumentOutcome::kDocument, kLongest, 2, 0},
      {"published after two empty tries", {"", "", "<a/>"}, PublishedDocumentOutcome::kDocument, "<a/>", 4, 2},
      // A copy that saw nothing breaks the pair: "<a/>" before and after it are two different publications.
      {"nothing between two copies", {"<a/>", "", "<a/>"}, PublishedDocumentOutcome::kDocument, "<a/>", 4, 1},
      {"a failed copy breaks the pair too", {"<a/>", "!", "<a/>"}, PublishedDocumentOutcome::kDocument, "<a/>", 4, 1},
      {"a copy a rewrite overlapped breaks the pair",
       {"<a/>", "~", "<a/>"},
       PublishedDocumentOutcome::kDocument,
       "<a/>",
       4,
       1},
      {"rewritten during every copy",
       {"~"},
       PublishedDocumentOutcome::kKeptChanging,
       "",
       kPublishedDataTries,
       kPublishedDataTries},
      {"never published",
       {""},
       PublishedDocumentOutcome::kNothingPublished,
       "",
       kPublishedDataTries,
       kPublishedDataTries},
      {"mapping failed",
       {"!"},
       PublishedDocumentOutcome::kNothingPublished,
       "",
       kPublishedDataTries,
       kPublishedDataTries},
      {"always changing",
       {"<1/>",  "<2/>",  "<3/>",  "<4/>",  "<5/>",  "<6/>",  "<7/>",  "<8/>",  "<9/>",  "<10/>", "<11/>",
        "<12/>", "<13/>", "<14/>", "<15/>", "<16/>", "<17/>", "<18/>", "<19/>", "<20/>", "<20/>"},
       PublishedDocumentOutcome::kKeptChanging,
       "",
       kPublishedDataTries,
       0},
      {"agreeing only on the last try",
       {"<1/>",  "<2/>",  "<3/>",  "<4/>",  "<5/>",  "<6/>",  "<7/>",  "<8/>",  "<9/>",  "<10/>",
        "<11/>", "<12/>", "<13/>", "<14/>", "<15/>", "<16/>", "<17/>", "<18/>", "<19/>", "<19/>"},
       PublishedDocumentOutcome::kDocument,
       "<19/>",
       kPublishedDataTries,
       0},
  };
  for (const CopiesCase& c : cases) {
    SCOPED_TRACE(c.name);
    int taken = 0;
    int pauses = 0;
    const PublishedDocument result = AgreeOnCopies(
        16,
        [&](std::span<char> buffer) {
          // The index is clamped to the last entry, so a one-entry list reads the same every time.
          const std::string& found = c.copies[std::min(static_cast<std::size_t>(taken++), c.copies.size() - 1)];
          // Clearing first leaves a NUL after any entry shorter than 16 bytes; kLongest leaves
          // none.
          std::fill(buffer.begin(), buffer.end(), '\0');
          // Failed and overlapped copies return before writing, leaving only zeros.
          if (found == "!") return SegmentCopy::kFailed;
          if (found == "~") return SegmentCopy::kChangedDuringCopy;
          std::copy(found.begin(), found.end(), buffer.begin());
          return SegmentCopy::kCopied;
        },
        [&] { ++pauses; });
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.document, c.document);
    EXPECT_EQ(taken, c.copies_taken);
    EXPECT_EQ(pauses, c.pauses);
  }
}

struct SegmentCopyCase {
  const char* name;
  std::string segment;
  // The first byte the writer leaves while the body is copied; none keeps it.
  std::optional<char> first_during_copy;
  std::size_t buffer_size;
  SegmentCopy outcome;
  std::string copy;
};

TEST(CopyPublishedBytesTest, AFirstByteThatChangesDuringTheCopyMarksItOverlapped) {
  const std::vector<SegmentCopyCase> cases = {
      {"published and still", "<a/>", std::nullopt, 4, SegmentCopy::kCopied, "<a/>"},
      {"nothing published", std::string("\0a/>", 4), std::nullopt, 4, SegmentCopy::kCopied, std::string("\0a/>", 4)},
      {"rewrite began during the copy", "<a/>", '\0', 4, SegmentCopy::kChangedDuringCopy, ""},
      {"publication ended during the copy", std::string("\0b/>", 4), '<', 4, SegmentCopy::kChangedDuringCopy, ""},
      {"buffer longer than the view: the rest cleared", "<a/>", std::nullopt, 6, SegmentCopy::kCopied,
       std::string("<a/>\0\0", 6)},
      {"buffer shorter than the view: as much as fits", "<a/>", std::nullopt, 2, SegmentCopy::kCopied, "<a"},
  };
  for (const SegmentCopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string segment = c.segment;
    std::string buffer(c.buffer_size, 'x');
    const SegmentCopy outcome =
        CopyPublishedBytes(segment, buffer, [&](std::span<char> to, std::span<const char> from) {
          std::copy(from.begin(), from.end(), to.begin());
          // The change lands after the body is copied, so the copied bytes look whole, and only
          // the changed first byte can yield kChangedDuringCopy.
          if (c.first_during_copy) segment[0] = *c.first_during_copy;
        });
    EXPECT_EQ(outcome, c.outcome);
    // After an overlap the buffer's contents are not checked.
    if (outcome == SegmentCopy::kCopied) {
      EXPECT_EQ(buffer, c.copy);
    }
  }
  std::string buffer(4, 'x');
  // An empty segment gives kFailed.
  EXPECT_EQ(CopyPublishedBytes({}, buffer), SegmentCopy::kFailed);
}

// Without the third argument there is no mid-copy step, and the copy simply matches the segment.
TEST(CopyPublishedBytesTest, WithoutASeamTheCopyIsTheSegment) {
  std::string segment = "<record/>";
  std::string buffer(segment.size(), 'x');
  EXPECT_EQ(CopyPublishedBytes(segment, buffer), SegmentCopy::kCopied);
  EXPECT_EQ(buffer, segment);
}

}  // namespace

}  // namespace vostrel
