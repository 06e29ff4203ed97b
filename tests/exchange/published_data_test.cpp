#include "exchange/published_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "exchange/object_names.h"
#include "exchange_fixture.h"
#include "tests/support/example_record.h"

namespace vostrel {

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

// What the driver publishes, and what the dialog shows of it: the report with Windows line ends, also for
// line ends inside fields; the report of an invalid record for text that is no record; and a segment read
// within its end, whether it is full to its last byte without a NUL or smaller than 4000 bytes (the
// sanitizers watch the reads).
TEST_F(PublishedDataTest, ReportOfWhatTheDriverPublished) {
  std::string padded = kSampleRecord;
  padded.insert(padded.size() - std::string("</VostrelLoginParams>").size(), 4000 - padded.size(), ' ');
  ASSERT_EQ(padded.size(), 4000u);

  enum class Match { kWhole, kStart, kPart };
  struct Case {
    const char* what;
    std::uint32_t segment_size;
    std::string command;
    Match match;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {"a record", 4000, "text " + kSampleRecord, Match::kWhole, {kSampleReport}},
      {"line ends inside fields",
       4000,
       "text <VostrelLoginParams Version=\"1.0\"><AuthenticationName>a&#x0A;b</AuthenticationName>"
       "<ComputerName>c&#x0D;&#x0A;d</ComputerName></VostrelLoginParams>",
       Match::kPart,
       {u"AuthenticationName: a\r\nb\r\n", u"ComputerName: c\r\r\nd\r\n"}},
      {"another root element",
       4000,
       "text <OtherRoot Version=\"1.0\"><ServerPort>1</ServerPort></OtherRoot>",
       Match::kPart,
       {u"VostrelLoginParams\r\nData is invalid\r\nVostrelLoginOption: UNKNOWN\r\n", u"ServerPort: 7220\r\n"}},
      {"4000 bytes without a NUL", 4000, "fill 4000 a", Match::kStart, {u"VostrelLoginParams\r\nData is invalid\r\n"}},
      {"a record up to the segment's last byte", 4000, "text " + padded, Match::kWhole, {kSampleReport}},
      {"a record in a 64-byte segment",
       64,
       "text <VostrelLoginParams Version=\"1.0\"></VostrelLoginParams>",
       Match::kStart,
       {u"VostrelLoginParams\r\nData is valid\r\n"}},
      {"a 64-byte segment without a NUL",
       64,
       "fill 64 z",
       Match::kStart,
       {u"VostrelLoginParams\r\nData is invalid\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ChildProcess driver;
    ASSERT_TRUE(StartDriver(driver, c.segment_size));
    ASSERT_TRUE(Tell(driver, c.command));
    ESharedMemory segment;
    const std::u16string report = ReadPublishedData(segment);
    const std::string shown(report.begin(), report.end());
    for (const std::u16string& expected : c.expected) {
      if (c.match == Match::kWhole) {
        EXPECT_EQ(report, expected);
      } else if (c.match == Match::kStart) {
        EXPECT_TRUE(report.starts_with(expected)) << shown;
      } else {
        EXPECT_NE(report.find(expected), std::u16string::npos) << shown;
      }
    }
    // Nothing of a read is held until the next: reading again gives the same.
    EXPECT_FALSE(segment.IsOpen());
    EXPECT_EQ(ReadPublishedData(segment), report);
  }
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

// The person's text is shown as a whole: an object name (anyone's text) with a line break, a control or an
// invisible character shows them as their codes, while a program takes the name's bytes.
TEST(PublishedDataTextTest, APersonSeesTheHiddenCharactersOfAnObjectName) {
  PublishedDocument read;
  read.outcome = PublishedDocumentOutcome::kBusy;
  read.error = platform::Error::kBusy;
  read.object = "seg\nment\x1b[2J\xe2\x80\xae";  // line feed, escape sequence, right-to-left override
  const std::u16string cause = u"Shared memory is busy: another process holds it locked (";
  EXPECT_EQ(PublishedDataText(read, nullptr, ReportReader::kPerson), cause + u"seg\\x0ament\\x1b[2J\\u202e)");
  EXPECT_EQ(PublishedDataText(read, nullptr, ReportReader::kProgram), cause + u"seg\nment\x1b[2J\u202e)");
}

}  // namespace

}  // namespace vostrel
