// A driver that republishes without pause, with two records of one shape and garbage in turn, while the
// reader copies it: a copy torn between the two records is a well-formed record too, so every report must
// be exactly one of the published ones, and no read may go past the copy. The driver clears the first byte
// while it rewrites; that stops a reader from starting a copy during a rewrite, not a copy that a rewrite
// overtakes, which only the agreement of two copies catches.
#include <gtest/gtest.h>

#include <string>

#include "exchange/published_data.h"
#include "exchange_fixture.h"
#include "stress_record.h"

namespace vostrel {

namespace {

using TornWriteStressTest = ExchangeTest;

std::u16string ReportOf(const std::string& document) {
  PublishedDocument read;
  read.outcome = PublishedDocumentOutcome::kDocument;
  read.document = document;
  return PublishedDataText(read);
}

TEST_F(TornWriteStressTest, EveryReportIsOneOfThePublishedRecords) {
  const std::string record_a = StressRecord('a');
  const std::string record_b = StressRecord('b');
  const std::u16string report_a = ReportOf(record_a);
  const std::u16string report_b = ReportOf(record_b);
  const std::u16string report_garbage = ReportOf("<");
  ASSERT_TRUE(report_a.starts_with(u"VostrelLoginParams\r\nData is valid\r\n"));
  ASSERT_TRUE(report_garbage.starts_with(u"VostrelLoginParams\r\nData is invalid\r\n"));

  platform::ChildProcess writer;
  std::string line;
  ASSERT_TRUE(writer.Start(ExchangeHelper(), {"stress-writer"}));
  ASSERT_TRUE(writer.ReadLine(line));
  ASSERT_EQ(line, "ready");

  constexpr int kReads = 20000;
  int records = 0;
  int others = 0;
  ESharedMemory segment;
  for (int i = 0; i < kReads; ++i) {
    const PublishedDocument read = ReadPublishedDocument(segment);
    if (read.outcome == PublishedDocumentOutcome::kDocument) {
      // A copy that is byte for byte a published record has that record's report: no need to make it again
      // (which takes most of a read's time in the sanitizer trees).
      if (read.document == record_a || read.document == record_b) {
        ++records;
        continue;
      }
      const std::u16string text = PublishedDataText(read);
      if (text == report_a || text == report_b) {
        ++records;
      } else if (text == report_garbage) {
        ++others;
      } else {
        FAIL() << "read " << i
               << " shows a record that was never published: " << std::string(text.begin(), text.end()).substr(0, 120);
      }
    } else {
      ASSERT_TRUE(read.outcome == PublishedDocumentOutcome::kNothingPublished ||
                  read.outcome == PublishedDocumentOutcome::kKeptChanging)
          << "read " << i << " outcome " << static_cast<int>(read.outcome);
      ++others;
    }
  }
  writer.CloseInput();
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_EQ(records + others, kReads);
  EXPECT_GT(records, 0) << "the writer's quiet spells let whole records through";
}

}  // namespace

}  // namespace vostrel
