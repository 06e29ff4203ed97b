// vostrel-driver-sim: stands in for the telephony driver. It publishes a login record in the user-data
// segment, signals "Tapix4GetUserData" after each publication, publishes again on every
// "Tapix4SetUserData" (and periodically, if asked), and reports every "Tapix4AuthFailed" notice.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cmdline/command_line.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/publish_document.h"
#include "exchange/shared_memory.h"
#include "platform/object_diagnostics.h"
#include "platform/object_holders.h"
#include "platform/program_arguments.h"
#include "platform/stop_request.h"
#include "platform/system_info.h"
#include "platform/wait.h"
#include "sim/console_log.h"
#include "sim/driver_record.h"
#include "sim/replay.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::string_view kProgram = "vostrel-driver-sim";
// A recording that cannot be replayed: the data error of sysexits.
constexpr int kDataError = 65;

// The options: the record's source and rhythm, then one per field of the record.
std::vector<vostrel::cmdline::Option> Options() {
  std::vector<vostrel::cmdline::Option> options = {
      {"--record", 0, "FILE", "publish this file byte for byte (smaller than the segment)"},
      {"--republish-every", 0, "MS", "also publish every MS milliseconds"},
      {"--replay", 0, "FILE", "play a recording of 'vostrelctl record' back, then end"},
      {"--speed", 0, "FACTOR", "with --replay: play FACTOR times as fast (0.5 is half as fast; default 1)"},
      {"--loop", 0, "", "with --replay: play the recording over and over until stopped"},
  };
  const std::vector<vostrel::cmdline::Option> fields = RecordFlagOptions();
  options.insert(options.end(), fields.begin(), fields.end());
  return options;
}

// The help above the options table: it tells the segment's size.
std::string UsageText() {
  return "usage: vostrel-driver-sim [--record FILE | FIELD OPTIONS] [--republish-every MS]\n"
         "       vostrel-driver-sim --replay FILE [--speed FACTOR] [--loop]\n"
         "Publishes a login record as the telephony driver does, until SIGINT or SIGTERM. The segment holds\n" +
         std::to_string(kUserDataSegmentSize) +
         " bytes. Without --record the record describes the current user and machine; the field options\n"
         "(from --name on) override its fields. A replay publishes the recorded documents and outcomes at their\n"
         "recorded offsets, signals after each document and wherever the recording saw a notice and ends\n"
         "at the recording's end; a file of another version or a damaged line ends it with status 65 before\n"
         "anything is published.\n";
}

int UsageError(const std::string& message) { return vostrel::cmdline::UsageError(kProgram, message); }

// Says which shared object could not be made, why, and what stands under its name. Returns the exit code.
int CannotCreate(platform::ObjectType type, const std::u16string& full_name, platform::Error error) {
  const std::string what = platform::DescribeNamedObject(type, full_name);
  std::fprintf(stderr, "vostrel-driver-sim: cannot create the %s \"%s\": %s%s%s%s\n",
               type == platform::ObjectType::kSegment ? "segment" : "event", WideToUtf8(full_name).c_str(),
               platform::ErrorName(error), what.empty() ? "" : " (", what.c_str(), what.empty() ? "" : ")");
  return 1;
}

// " (held by pid 12 vostrel-driver-sim (account ann): handle, mapping; ...)": the processes that hold the
// request event, which only a driver creates, and the segment; empty when none can be found.
std::string RunningDriverHolders() {
  const platform::HeldObject objects[] = {
      {platform::ObjectType::kEvent, GlobalObjectName(kSetUserDataEventName)},
      {platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true)}};
  const platform::ObjectHolders found = platform::FindObjectHolders(objects);
  std::string text;
  std::vector<int> named;
  for (const auto& list : found.holders) {
    for (const platform::ObjectHolder& holder : list) {
      if (std::find(named.begin(), named.end(), holder.pid) != named.end()) continue;
      named.push_back(holder.pid);
      text += (text.empty() ? " (held by " : "; ") + platform::DescribeHolder(holder);
    }
  }
  return text.empty() ? text : text + ")";
}

// Publishes the document, then tells the readers.
void Publish(ESharedMemory& segment, platform::Event& published, const std::string& document) {
  PublishDocument(segment, document);
  published.Set();
  LogLine(kProgram, "published record (" + std::to_string(document.size()) + " bytes), signalled " +
                        std::string(WideToUtf8(kGetUserDataEventName)));
}

// 2, 0.5, 1e1: a finite factor above zero.
bool ParseSpeed(const std::string& text, double& speed) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), speed);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(speed) && speed > 0;
}

int Replay(const Recording& recording, const ReplayPace& pace, ESharedMemory& segment, platform::Event& published,
           platform::Event& stop, platform::Event& requested, platform::Event& auth_failed) {
  bool present = true;
  ReplayActions actions;
  actions.publish = [&](const std::string& document) {
    platform::Error error = platform::Error::kNone;
    if (!present && !segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true, &error)) {
      CannotCreate(platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true), error);
      return false;
    }
    present = true;
    PublishDocument(segment, document);
    return true;
  };
  actions.vanish = [&] {
    segment.Close();
    present = false;
  };
  actions.signal = [&] { published.Set(); };
  actions.log = [](const std::string& line) { LogLine(kProgram, line); };
  switch (PlayRecording(recording, pace, actions, stop, requested, auth_failed)) {
    case ReplayEnd::kFinished:
      LogLine(kProgram, "the recording has ended; the segment and events go away");
      return 0;
    case ReplayEnd::kStopped:
      LogLine(kProgram, "stopping; the segment and events go away");
      return 0;
    case ReplayEnd::kFailed:
      break;
  }
  LogLine(kProgram, "the replay failed; ending");
  return 1;
}

}  // namespace

}  // namespace vostrel

int main(int native_argc, char** native_argv) {
  using namespace vostrel;
  platform::UntranslatedStandardStreams();
  // UTF-8 arguments on every system.
  platform::ProgramArguments arguments(native_argc, native_argv);
  const int argc = arguments.argc();
  char** const argv = arguments.argv();
  std::string record_file;
  int republish_ms = -1;
  VostrelLoginParams record;
  FillRecordFromMachine(record);
  bool has_field_flags = false;
  std::string replay_file;
  ReplayPace pace;
  bool has_speed = false;

  const std::vector<vostrel::cmdline::Option> options = Options();
  const std::string usage = UsageText();
  const vostrel::cmdline::Syntax syntax{.program = kProgram, .usage = usage, .options = options};
  vostrel::cmdline::Parsed parsed;
  if (const auto status = vostrel::cmdline::ParseCommandLine(argc, argv, syntax, parsed)) return *status;
  for (const auto& [flag, value] : parsed.values) {
    if (flag == "--record") {
      record_file = value;
    } else if (flag == "--republish-every") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), republish_ms);
      if (ec != std::errc() || end != value.data() + value.size() || republish_ms <= 0) {
        return UsageError("--republish-every needs a positive number of milliseconds");
      }
    } else if (flag == "--replay") {
      replay_file = value;
    } else if (flag == "--speed") {
      if (!ParseSpeed(value, pace.speed)) return UsageError("--speed needs a positive factor, such as 0.5 or 2");
      has_speed = true;
    } else {
      std::string error;
      if (!ApplyRecordFlag(record, flag, value, error)) return UsageError(error);
      has_field_flags = true;
    }
  }
  if (!record_file.empty() && has_field_flags) return UsageError("--record and field options exclude each other");
  pace.loop = parsed.flags.contains("--loop");
  const bool replaying = !replay_file.empty();
  if (replaying && (!record_file.empty() || has_field_flags || republish_ms > 0)) {
    return UsageError("--replay excludes --record, --republish-every and field options");
  }
  if (!replaying && (has_speed || pace.loop)) return UsageError("--speed and --loop go with --replay");

  // A recording is checked whole before anything is made: a damaged one publishes nothing.
  Recording recording;
  if (replaying) {
    if (std::string error; !LoadRecording(replay_file, kUserDataSegmentSize, recording, error)) {
      std::fprintf(stderr, "vostrel-driver-sim: %s\n", error.c_str());
      return kDataError;
    }
  }

  std::string document;
  if (replaying) {
    // The document comes from the recording.
  } else if (!record_file.empty()) {
    std::string error;
    if (!LoadRecordFile(record_file, kUserDataSegmentSize, document, error)) {
      std::fprintf(stderr, "vostrel-driver-sim: %s\n", error.c_str());
      return 1;
    }
  } else {
    record.ToXml(document, "");
    if (document.size() >= kUserDataSegmentSize) {
      std::fprintf(stderr, "vostrel-driver-sim: the record's document has %zu bytes; the segment holds at most %u\n",
                   document.size(), kUserDataSegmentSize - 1);
      return 1;
    }
  }

  platform::Event stop = platform::Event::CreateUnnamed(platform::ResetMode::kManual, false);
  if (!stop.IsValid()) {
    std::fprintf(stderr, "vostrel-driver-sim: cannot create the stop event\n");
    return 1;
  }
  platform::StopRequest stop_request([&stop] { stop.Set(); });
  if (!stop_request.IsValid()) {
    std::fprintf(stderr, "vostrel-driver-sim: cannot start the thread that waits for SIGINT and SIGTERM\n");
    return 1;
  }

  // The create itself tells whether the segment was there: a probe before it would let two drivers that
  // start together both see none. A segment that exists may be a running driver's, or an ended driver's
  // that readers still hold for the moment of a read: the driver waits for it to go, and when it stays,
  // only the request event, which a driver alone creates and holds, tells that another driver runs.
  ESharedMemory segment;
  platform::Error error = platform::Error::kNone;
  bool existed = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (;;) {
    if (!segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true, &error, &existed)) {
      return CannotCreate(platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true), error);
    }
    if (!existed) break;
    if (OpenNamedEvent(kSetUserDataEventName).IsValid()) {
      std::fprintf(stderr, "vostrel-driver-sim: the user-data segment exists already: another driver is running%s\n",
                   RunningDriverHolders().c_str());
      return 1;
    }
    // Held by readers only, or by a driver that is still making its events: look again shortly. One that
    // outlasts the wait is no driver's, and this driver publishes into it.
    if (std::chrono::steady_clock::now() >= give_up) break;
    segment.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  platform::Event published;
  platform::Event requested;
  platform::Event auth_failed;
  const struct {
    platform::Event* event;
    std::u16string_view name;
    bool manual_reset;
  } events[] = {{&published, kGetUserDataEventName, true},
                {&requested, kSetUserDataEventName, false},
                {&auth_failed, kAuthFailedEventName, false}};
  for (const auto& e : events) {
    *e.event = CreateNamedEvent(e.name, e.manual_reset, false, &error);
    if (!e.event->IsValid()) return CannotCreate(platform::ObjectType::kEvent, GlobalObjectName(e.name), error);
  }
  LogLine(kProgram, "running; segment " + WideToUtf8(kUserDataSegmentName) + " (" +
                        std::to_string(kUserDataSegmentSize) + " bytes)");
  if (replaying) return Replay(recording, pace, segment, published, stop, requested, auth_failed);
  Publish(segment, published, document);

  const auto timeout = republish_ms > 0 ? std::chrono::milliseconds(republish_ms) : platform::kInfiniteWait;
  for (;;) {
    const platform::WaitResult result = platform::WaitAny({&stop, &requested, &auth_failed}, timeout);
    if (result.status == platform::WaitStatus::kFailed) {
      LogLine(kProgram, "waiting for requests failed; ending");
      return 1;
    }
    if (result.status == platform::WaitStatus::kTimedOut) {
      Publish(segment, published, document);
      continue;
    }
    if (result.index == 0) break;
    if (result.index == 1) {
      LogLine(kProgram, "request: " + WideToUtf8(kSetUserDataEventName));
      Publish(segment, published, document);
    } else {
      LogLine(kProgram,
              "notice: " + WideToUtf8(kAuthFailedEventName) + " (authentication with the published data failed)");
    }
  }
  LogLine(kProgram, "stopping; the segment and events go away");
  return 0;
}
