// A driver that rewrites the segment without pause, with whole records and garbage in turn, while the
// reader copies it: every read must give a report or the query failure text, and never read past the copy.
#include <gtest/gtest.h>

#include <string>

#include "exchange/published_data.h"
#include "exchange_fixture.h"

namespace {

using TornWriteStressTest = ExchangeTest;

TEST_F(TornWriteStressTest, EveryReadGivesAReportOrTheFailureText) {
  ChildProcess writer;
  std::string line;
  ASSERT_TRUE(writer.Start(ExchangeHelper(), {"stress-writer"}));
  ASSERT_TRUE(writer.ReadLine(line));
  ASSERT_EQ(line, "ready");

  constexpr int kReads = 100000;
  int reports = 0;
  int failures = 0;
  ESharedMemory segment;
  for (int i = 0; i < kReads; ++i) {
    const std::u16string text = ReadPublishedData(segment);
    if (text.starts_with(u"VostrelLoginParams\r\nData is ")) {
      ++reports;
    } else if (text == kNothingPublishedText) {
      ++failures;
    } else {
      FAIL() << "read " << i << " gave neither a report nor the failure text: "
             << std::string(text.begin(), text.end());
    }
  }
  writer.CloseInput();
  EXPECT_EQ(writer.Wait(), 0);
  EXPECT_EQ(reports + failures, kReads);
  EXPECT_GT(reports, 0);
}

}  // namespace
