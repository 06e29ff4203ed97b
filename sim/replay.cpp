/*
 * Loads a recording file and plays it back as a simulated driver. LoadRecording checks that the
 * path is a regular file, reads it whole, parses it and refuses any document of segment_size bytes
 * or more. PlayRecording walks the events in order, each due at its offset divided by the speed;
 * while waiting it answers requests with the current document and logs authentication failures,
 * and at each event it publishes, removes the segment or signals through the ReplayActions. With
 * looping, the start time moves on by the recording's length after each round.
 */
#include "sim/replay.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/wait.h"

namespace vostrel {

namespace {

using Clock = std::chrono::steady_clock;

const char* Signalled(bool notice) { return notice ? ", signalled Tapix4GetUserData" : ", without a notice"; }

}  // namespace

bool LoadRecording(const std::string& path, std::size_t segment_size, Recording& recording, std::string& error) {
  // The name is UTF-8: taken as such, it reaches the system's wide file API on Windows.
  const std::filesystem::path file_path(std::u8string(path.begin(), path.end()));
  std::error_code failure;
  const std::filesystem::file_status status = std::filesystem::status(file_path, failure);
  if (failure || status.type() != std::filesystem::file_type::regular) {
    error = path + ": " + (failure ? failure.message() : std::string("not a regular file"));
    return false;
  }
  // Cleared so that an errno left from earlier is not reported for this open; EIO is reported when
  // the open set none.
  errno = 0;
  std::ifstream file(file_path, std::ios::binary);
  if (!file) {
    error = path + ": " + std::generic_category().message(errno != 0 ? errno : EIO);
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = path + ": " + std::make_error_code(std::errc::io_error).message();
    return false;
  }
  if (!ParseRecording(text, recording, error)) {
    error = path + ": " + error;
    return false;
  }
  for (const RecordedEvent& event : recording.events) {
    // A document may be at most segment_size - 1 bytes, e.g. 4095 for a 4096-byte segment; the
    // check runs before any playing, so a refused file publishes nothing.
    if (event.kind == RecordedEvent::Kind::kDocument && event.document.size() >= segment_size) {
      error = path + ": line " + std::to_string(event.line) + ": a document of " +
              std::to_string(event.document.size()) + " bytes; the segment holds at most " +
              std::to_string(segment_size - 1);
      return false;
    }
  }
  return true;
}

ReplayEnd PlayRecording(const Recording& recording, const ReplayPace& pace, const ReplayActions& actions,
                        platform::Event& stop, platform::Event& requested, platform::Event& auth_failed) {
  // The last event's offset is one round's length, by which looping moves the start.
  const std::int64_t length = recording.events.empty() ? 0 : recording.events.back().offset_us;
  // Offsets are divided by the speed: 3,000,000 us at speed 2 falls due 1.5 s after the start.
  const auto scaled = [&pace](std::int64_t offset_us) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::micro>(static_cast<double>(offset_us) / pace.speed));
  };
  // What the segment holds now, for answering a request; none while it is gone or empty.
  std::optional<std::string> current;
  Clock::time_point base = Clock::now();
  for (;;) {
    for (std::size_t i = 0; i < recording.events.size(); ++i) {
      const RecordedEvent& event = recording.events[i];
      // A driver signals after every publication: a document that the recorder found by its periodic read
      // had a notice too, one the recorder could not tell apart (or that a listener reset first).
      const bool notice = event.notice || event.kind == RecordedEvent::Kind::kDocument;
      const Clock::time_point due = base + scaled(event.offset_us);
      for (;;) {
        // Rounded up so the wait never ends just short of `due`: 0.2 ms left waits 1 ms instead of
        // 0 and spinning.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        if (left.count() <= 0) break;
        // The index follows the list's order: 0 stop, 1 request, 2 authentication failure; after a
        // request or a failure the loop waits again for the same `due`.
        const platform::WaitResult result = platform::WaitAny({&stop, &requested, &auth_failed}, left);
        if (result.status == platform::WaitStatus::kFailed) return ReplayEnd::kFailed;
        if (result.status == platform::WaitStatus::kTimedOut) continue;
        if (result.index == 0) return ReplayEnd::kStopped;
        if (result.index == 2) {
          actions.log("notice: Tapix4AuthFailed (authentication with the published data failed)");
        } else if (current) {
          actions.log("request: Tapix4SetUserData; the current document again");
          if (!actions.publish(*current)) return ReplayEnd::kFailed;
          actions.signal();
        } else {
          actions.log("request: Tapix4SetUserData; nothing to publish at this point of the recording");
        }
      }
      const std::string where = "line " + std::to_string(event.line) + ": ";
      switch (event.kind) {
        case RecordedEvent::Kind::kDocument:
          if (!actions.publish(event.document)) return ReplayEnd::kFailed;
          // Remembered only after a successful publish, for answering later requests.
          current = event.document;
          if (notice) actions.signal();
          actions.log(where + "published record (" + std::to_string(event.document.size()) + " bytes)" +
                      Signalled(notice));
          break;
        case RecordedEvent::Kind::kOutcome:
          if (event.outcome == kOutcomeSegmentMissing) {
            actions.vanish();
            // Once the segment is gone, requests get nothing until a later document.
            current.reset();
            if (notice) actions.signal();
            actions.log(where + "segment gone" + Signalled(notice));
          } else if (event.outcome == kOutcomeNothingPublished) {
            // An empty document is what nothing published means here.
            if (!actions.publish("")) return ReplayEnd::kFailed;
            current.reset();
            if (notice) actions.signal();
            actions.log(where + "nothing published" + Signalled(notice));
          } else {
            // Busy, not accessible, no resources: what the recorder's own reads met, not the driver's doing.
            actions.log(where + "the recorder's read found '" + event.outcome + "'; not replayed");
          }
          break;
        case RecordedEvent::Kind::kNotice:
          actions.signal();
          actions.log(where + "signalled Tapix4GetUserData");
          break;
        // Nothing to do, but its offset was already waited for above, so it sets when the round
        // ends.
        case RecordedEvent::Kind::kEnd:
          break;
      }
    }
    // A length of 0 would loop without ever waiting, so such a recording plays once even with
    // `pace.loop`.
    if (!pace.loop || length == 0) return ReplayEnd::kFinished;
    // Moving the start by the round's length, not to now, keeps later rounds from drifting by the
    // time spent publishing.
    base += scaled(length);
    actions.log("replay: from the start again");
  }
}

}  // namespace vostrel
