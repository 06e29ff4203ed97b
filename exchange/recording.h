#pragma once
// A recording of the exchange: what the segment held over time and the notices, as JSON Lines. The first
// line names the format and its version, the machine, the account and the recording tool; every further
// line is one event with its UTC time and its offset since the start in microseconds. vostrelctl record
// writes it, the simulated driver replays it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

inline constexpr std::string_view kRecordingFormat = "vostrel-exchange-recording";
inline constexpr int kRecordingVersion = 1;

// Outcomes a replay can reproduce; a recording may hold others (what the recorder's own reads met).
inline constexpr std::string_view kOutcomeSegmentMissing = "segment-missing";
inline constexpr std::string_view kOutcomeNothingPublished = "nothing-published";

struct RecordingHeader {
  std::string machine;
  std::string account;
  // "vostrelctl 1.2.0"
  std::string tool;
  // ISO 8601 UTC with microseconds.
  std::string started;
  // The password of every document stands as it was published (otherwise masked).
  bool with_password = false;
};

struct RecordedEvent {
  enum class Kind {
    kDocument,  // the segment held a document other than before
    kOutcome,   // no document: the segment was missing, held nothing, ...
    kNotice,    // "Tapix4GetUserData" was signalled and the segment held what it held before
    kEnd,       // the recording ended: its length, for a replay that loops
  };
  Kind kind = Kind::kNotice;
  std::int64_t offset_us = 0;
  std::string time;
  // kDocument: the document byte for byte.
  std::string document;
  // kOutcome: its name; kEnd: why the recording ended.
  std::string outcome;
  // kDocument and kOutcome: found upon a notice (otherwise by the recorder's periodic read).
  bool notice = false;
  // The line of the recording it came from (the header is line 1); 0 for an event not read from a file.
  std::size_t line = 0;
};

std::string RecordingHeaderLine(const RecordingHeader& header);
// One line of JSON, without its line end. A document that is not UTF-8 goes into "document_hex".
std::string RecordedEventLine(const RecordedEvent& event);

struct Recording {
  RecordingHeader header;
  std::vector<RecordedEvent> events;
};

// Reads a whole recording. False with `error` naming the line ("line 3: ...") for a file of another format
// or version, a damaged line or offsets that go back in time; `recording` is then incomplete.
bool ParseRecording(std::string_view text, Recording& recording, std::string& error);

// The current UTC time as ISO 8601 with microseconds: "2026-12-14T01:02:03.456789Z".
std::string UtcMicrosecondTime();

}  // namespace vostrel
