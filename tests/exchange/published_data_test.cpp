#include "exchange/published_data.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "exchange/object_names.h"
#include "exchange_fixture.h"
#include "tests/support/example_record.h"

namespace {

using namespace std::chrono_literals;
using PublishedDataTest = ExchangeTest;

const std::string kSampleRecord(kExampleRecordDocument);

const std::u16string kSampleReport =
    u"VostrelLoginParams\r\n"
    u"Data is valid\r\n"
    u"VostrelLoginOption: USEREXPLICIT\r\n"
    u"ClientLoginParamsSource: VOSTRELN3\r\n"
    u"AuthenticationName: jdoe\r\n"
    u"AuthenticationPassword length: 0\r\n"
    u"ComputerName: PC042\r\n"
    u"DomainName: EXAMPLE\r\n"
    u"DomainSID: S-1-5-21-1-2-3\r\n"
    u"HostLocation: remote (0)\r\n"
    u"ServerName: srv01\r\n"
    u"ServerPort: 7220\r\n"
    u"SSLMode: enabled (1)\r\n"
    u"LumacordMode: off (0)\r\n";

TEST_F(PublishedDataTest, NoSegmentGivesTheMissingTextAndCreatesNothing) {
  ESharedMemory segment;
  EXPECT_EQ(ReadPublishedData(segment),
            u"Shared memory is not existing!\nLooks like the TAPI driver is not loaded (no TAPI application "
            u"running).\n");
  EXPECT_EQ(kSegmentMissingText.size(), 103u);
  EXPECT_FALSE(segment.IsOpen());
  EXPECT_FALSE(ESharedMemory::Exists(kUserDataSegmentName, true));
}

TEST_F(PublishedDataTest, NothingPublishedGivesTheQueryTextAfterAllTries) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  ESharedMemory segment;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadPublishedData(segment), u"Could not query information from shared memory");
  // Twenty tries with a pause after each: never less than 200 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, kPublishedDataTries * kPublishedDataPause);
  EXPECT_FALSE(segment.IsOpen());
}

TEST_F(PublishedDataTest, PublishedRecordGivesItsReportWithWindowsLineEnds) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  ASSERT_TRUE(Tell(driver, "text " + kSampleRecord));
  ESharedMemory segment;
  EXPECT_EQ(ReadPublishedData(segment), kSampleReport);
  // Reading again gives the same; nothing of the first read is held in between.
  EXPECT_FALSE(segment.IsOpen());
  EXPECT_EQ(ReadPublishedData(segment), kSampleReport);
}

TEST_F(PublishedDataTest, LineEndsInsideFieldsAreConvertedToo) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  ASSERT_TRUE(Tell(driver,
                   "text <VostrelLoginParams Version=\"1.0\"><AuthenticationName>a&#x0A;b</AuthenticationName>"
                   "<ComputerName>c&#x0D;&#x0A;d</ComputerName></VostrelLoginParams>"));
  ESharedMemory segment;
  const std::u16string report = ReadPublishedData(segment);
  EXPECT_NE(report.find(u"AuthenticationName: a\r\nb\r\n"), std::u16string::npos) << std::string(report.begin(), report.end());
  EXPECT_NE(report.find(u"ComputerName: c\r\r\nd\r\n"), std::u16string::npos);
}

TEST_F(PublishedDataTest, TextThatIsNoRecordGivesTheReportOfAnInvalidOne) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  ASSERT_TRUE(Tell(driver, "text <OtherRoot Version=\"1.0\"><ServerPort>1</ServerPort></OtherRoot>"));
  ESharedMemory segment;
  const std::u16string report = ReadPublishedData(segment);
  EXPECT_TRUE(report.starts_with(u"VostrelLoginParams\r\nData is invalid\r\nVostrelLoginOption: UNKNOWN\r\n"));
  EXPECT_NE(report.find(u"ServerPort: 7220\r\n"), std::u16string::npos);
}

// 4000 bytes without a NUL: read as exactly those 4000 bytes, never past them (the sanitizers watch).
TEST_F(PublishedDataTest, SegmentWithoutANulIsReadAsItsFourThousandBytes) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  ASSERT_TRUE(Tell(driver, "fill 4000 a"));
  ESharedMemory segment;
  EXPECT_TRUE(ReadPublishedData(segment).starts_with(u"VostrelLoginParams\r\nData is invalid\r\n"));

  // A record that fills the segment up to its last byte is still read whole.
  std::string padded = kSampleRecord;
  padded.insert(padded.size() - std::string("</VostrelLoginParams>").size(), 4000 - padded.size(), ' ');
  ASSERT_EQ(padded.size(), 4000u);
  ASSERT_TRUE(Tell(driver, "text " + padded));
  EXPECT_EQ(ReadPublishedData(segment), kSampleReport);
}

TEST_F(PublishedDataTest, SegmentSmallerThanFourThousandBytesIsReadWithinItsEnd) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver, 64));
  ASSERT_TRUE(Tell(driver, "text <VostrelLoginParams Version=\"1.0\"></VostrelLoginParams>"));
  ESharedMemory segment;
  EXPECT_TRUE(ReadPublishedData(segment).starts_with(u"VostrelLoginParams\r\nData is valid\r\n"));
  ASSERT_TRUE(Tell(driver, "fill 64 z"));
  EXPECT_TRUE(ReadPublishedData(segment).starts_with(u"VostrelLoginParams\r\nData is invalid\r\n"));
}

// The reader must not keep a dead driver's segment alive: after the driver is killed, neither this reader
// nor any other finds its last record.
TEST_F(PublishedDataTest, KilledDriversRecordIsNotShownAsCurrent) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  ASSERT_TRUE(Tell(driver, "text " + kSampleRecord));
  ESharedMemory segment;
  ASSERT_EQ(ReadPublishedData(segment), kSampleReport);

  driver.KillHard();
  ASSERT_EQ(driver.Wait(), platform::kKilledExitCode);
  EXPECT_FALSE(ESharedMemory::Exists(kUserDataSegmentName, true));
  EXPECT_EQ(ReadPublishedData(segment), kSegmentMissingText);
  ESharedMemory other_reader;
  EXPECT_EQ(ReadPublishedData(other_reader), kSegmentMissingText);
}

// Where the segment cannot be used, the text names the cause in one line instead of claiming that the
// driver is not loaded; the two texts of a missing segment and an empty one stay as they are.
TEST(PublishedDataTextTest, EachOutcomeHasItsOwnText) {
  struct Case {
    PublishedDocumentOutcome outcome;
    platform::Error error;
    std::u16string text;
  };
  const Case cases[] = {
      {PublishedDocumentOutcome::kSegmentMissing, platform::Error::kNotFound, std::u16string(kSegmentMissingText)},
      {PublishedDocumentOutcome::kNothingPublished, platform::Error::kNone, std::u16string(kNothingPublishedText)},
      {PublishedDocumentOutcome::kKeptChanging, platform::Error::kNone,
       u"Could not query information from shared memory: it changed during every read"},
      {PublishedDocumentOutcome::kNotAccessible, platform::Error::kAccessDenied,
       u"Shared memory cannot be used: it belongs to another account or is open to other accounts (what is there)"},
      {PublishedDocumentOutcome::kNotAccessible, platform::Error::kIncompatible,
       u"Shared memory cannot be used: its name is taken by an object that is not a segment (what is there)"},
      {PublishedDocumentOutcome::kBusy, platform::Error::kBusy,
       u"Shared memory is busy: another process holds it locked (what is there)"},
      {PublishedDocumentOutcome::kNoResources, platform::Error::kOutOfResources,
       u"Shared memory cannot be used: out of memory, descriptors or shared-memory space (what is there)"},
      {PublishedDocumentOutcome::kNoResources, platform::Error::kSystem,
       u"Shared memory cannot be used: the system refused to open it (what is there)"},
  };
  for (const Case& c : cases) {
    PublishedDocument read;
    read.outcome = c.outcome;
    read.error = c.error;
    if (c.error != platform::Error::kNone && c.error != platform::Error::kNotFound) read.object = "what is there";
    bool valid = true;
    EXPECT_EQ(PublishedDataText(read, &valid), c.text);
    EXPECT_FALSE(valid);
  }
}

}  // namespace
