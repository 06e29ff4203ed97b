// The copying rule of the reader: a copy counts only when the next copy holds the same document.
#include "exchange/published_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vostrel {

namespace {

struct CopiesCase {
  const char* name;
  // What each copy finds in a segment of 16 bytes; a copy past the end of the list finds the last entry.
  // "!" stands for a copy that fails.
  std::vector<std::string> copies;
  PublishedDocumentOutcome outcome;
  std::string document;
  int copies_taken;
  int pauses;
};

TEST(AgreeOnCopiesTest, ACopyCountsOnlyWhenTheNextOneAgrees) {
  const std::string kLongest(16, '<');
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
          const std::string& found = c.copies[std::min(static_cast<std::size_t>(taken++), c.copies.size() - 1)];
          if (found == "!") return false;
          std::fill(buffer.begin(), buffer.end(), '\0');
          std::copy(found.begin(), found.end(), buffer.begin());
          return true;
        },
        [&] { ++pauses; });
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.document, c.document);
    EXPECT_EQ(taken, c.copies_taken);
    EXPECT_EQ(pauses, c.pauses);
  }
}

}  // namespace

}  // namespace vostrel
