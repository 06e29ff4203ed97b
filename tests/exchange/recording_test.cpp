// The recording's lines: written and read back byte for byte, and every damaged or foreign file refused
// with the line that is wrong.
#include "exchange/recording.h"

#include <gtest/gtest.h>

#include <string>

namespace vostrel {

namespace {

const std::string kHeader = R"({"format":"vostrel-exchange-recording","version":1,"machine":"m","account":"a"})";

TEST(RecordingTest, EventsComeBackByteForByteWithTheirOffsetsAndLines) {
  // Machine, account, tool, a time and the password flag; all but the time are checked after the
  // round trip.
  RecordingHeader header{"lab-7", "ann", "vostrelctl 1.0", "2026-12-14T01:02:03.000004Z", true};
  // A document with UTF-8 bytes and a CR LF inside it, which must come back whole from a format of
  // one event per line.
  RecordedEvent document{RecordedEvent::Kind::kDocument, 10, "t1", "<a>\xC3\xA4\r\n</a>", "", true};
  // Bytes that are no UTF-8 (a Latin-1 'ä', a NUL-free control byte) must come back unchanged too.
  RecordedEvent latin1{RecordedEvent::Kind::kDocument, 20, "t2", "<a>\xE4\x01</a>", "", false};
  // Two events share offset 30: equal offsets are accepted, and only an offset earlier than the
  // one before it is refused (see OffsetGoesBack).
  RecordedEvent missing{RecordedEvent::Kind::kOutcome, 30, "t3", "", "segment-missing", false};
  RecordedEvent notice{RecordedEvent::Kind::kNotice, 30, "t4", "", "", false};
  RecordedEvent end{RecordedEvent::Kind::kEnd, 40, "t5", "", "stopped", false};
  // Every line ends in a newline, the last one included; that final newline is not read as an
  // empty line, unlike in EmptyLineInside.
  std::string text = RecordingHeaderLine(header) + "\n";
  for (const RecordedEvent* event : {&document, &latin1, &missing, &notice, &end}) {
    text += RecordedEventLine(*event) + "\n";
  }

  Recording read;
  std::string error;
  ASSERT_TRUE(ParseRecording(text, read, error)) << error << "\n" << text;
  EXPECT_EQ(read.header.machine, "lab-7");
  EXPECT_EQ(read.header.account, "ann");
  EXPECT_EQ(read.header.tool, "vostrelctl 1.0");
  EXPECT_TRUE(read.header.with_password);
  ASSERT_EQ(read.events.size(), 5u);
  EXPECT_EQ(read.events[0].document, document.document);
  EXPECT_TRUE(read.events[0].notice);
  EXPECT_EQ(read.events[1].document, latin1.document);
  // Some line must carry a document as document_hex, the field that BadHex shows holding
  // hexadecimal bytes.
  EXPECT_NE(text.find("document_hex"), std::string::npos);
  EXPECT_EQ(read.events[2].kind, RecordedEvent::Kind::kOutcome);
  EXPECT_EQ(read.events[2].outcome, "segment-missing");
  EXPECT_EQ(read.events[3].kind, RecordedEvent::Kind::kNotice);
  EXPECT_EQ(read.events[4].kind, RecordedEvent::Kind::kEnd);
  EXPECT_EQ(read.events[4].outcome, "stopped");
  for (std::size_t i = 0; i < read.events.size(); ++i) EXPECT_EQ(read.events[i].line, i + 2);
  EXPECT_EQ(read.events[4].offset_us, 40);
}

TEST(RecordingTest, LinesEndedWithCrLfAreRead) {
  Recording read;
  std::string error;
  EXPECT_TRUE(ParseRecording(kHeader + "\r\n" + R"({"event":"notice","offset_us":1})" + "\r\n", read, error)) << error;
  EXPECT_EQ(read.events.size(), 1u);
}

// A file that ParseRecording must refuse, and the prefix its error must begin with.
struct DamagedCase {
  const char* name;
  std::string text;
  // The start of the error: it names the line.
  std::string error;
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class DamagedRecordingTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedRecordingTest, IsRefusedNamingTheLine) {
  Recording read;
  std::string error;
  EXPECT_FALSE(ParseRecording(GetParam().text, read, error));
  EXPECT_TRUE(error.starts_with(GetParam().error)) << error;
}

// The name generator makes each case's name its test name, so names must stay unique and made of
// letters and digits. NoVersion and NegativeOffset show that a missing version prints as (none)
// and that a negative offset is refused like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedRecordingTest,
    testing::Values(
        DamagedCase{"Empty", "", "line 1: empty"}, DamagedCase{"NotJson", "hello\n", "line 1: not a line of JSON"},
        DamagedCase{"AnotherFormat", R"({"format":"other","version":1})", "line 1: not a recording"},
        DamagedCase{"AnotherVersion", R"({"format":"vostrel-exchange-recording","version":2})",
                    "line 1: a recording of version 2; this program reads version 1"},
        DamagedCase{"NoVersion", R"({"format":"vostrel-exchange-recording"})", "line 1: a recording of version (none)"},
        DamagedCase{"CutShort", kHeader + "\n" + R"({"event":"notice","offset_us":1})" + "\n" + R"({"event":"not)",
                    "line 3: not a line of JSON (damaged or cut short)"},
        DamagedCase{"EmptyLineInside", kHeader + "\n\n" + R"({"event":"notice","offset_us":1})", "line 2: empty"},
        DamagedCase{"UnknownEvent", kHeader + "\n" + R"({"event":"reboot","offset_us":1})", "line 2: no known"},
        DamagedCase{"NoOffset", kHeader + "\n" + R"({"event":"notice"})", "line 2: no \"offset_us\""},
        DamagedCase{"NegativeOffset", kHeader + "\n" + R"({"event":"notice","offset_us":-5})",
                    "line 2: no \"offset_us\""},
        DamagedCase{
            "OffsetGoesBack",
            kHeader + "\n" + R"({"event":"notice","offset_us":9})" + "\n" + R"({"event":"notice","offset_us":8})",
            "line 3: offset 8 us is earlier"},
        DamagedCase{"DocumentWithoutText", kHeader + "\n" + R"({"event":"document","offset_us":1})",
                    "line 2: a document event without"},
        DamagedCase{"BadHex", kHeader + "\n" + R"({"event":"document","offset_us":1,"document_hex":"4g"})",
                    "line 2: \"document_hex\" is not hexadecimal"},
        DamagedCase{"OutcomeWithoutName", kHeader + "\n" + R"({"event":"outcome","offset_us":1})",
                    "line 2: an outcome event without"},
        DamagedCase{"EventAfterEnd",
                    kHeader + "\n" + R"({"event":"end","offset_us":1})" + "\n" + R"({"event":"notice","offset_us":2})",
                    "line 3: an event after the recording's end"}),
    [](const testing::TestParamInfo<DamagedCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace

}  // namespace vostrel
