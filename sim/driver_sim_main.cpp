// vostrel-driver-sim: stands in for the telephony driver. It publishes a login record in the user-data
// segment, signals "Tapix4GetUserData" after each publication, publishes again on every
// "Tapix4SetUserData" (and periodically, if asked), and reports every "Tapix4AuthFailed" notice.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cmdline/command_line.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/publish_document.h"
#include "exchange/shared_memory.h"
#include "platform/instance_lock.h"
#include "platform/object_diagnostics.h"
#include "platform/program_arguments.h"
#include "platform/standard_stream.h"
#include "platform/stop_request.h"
#include "platform/system_info.h"
#include "platform/wait.h"
#include "sim/console_log.h"
#include "sim/driver_faults.h"
#include "sim/driver_record.h"
#include "sim/replay.h"
#include "sim/start_failure.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::string_view kProgram = "vostrel-driver-sim";
// The lock a running simulated driver holds for its whole life.
constexpr std::u16string_view kInstanceLockName = u"vostrel-driver-sim.instance";
// A recording that cannot be replayed: the data error of sysexits.
constexpr int kDataError = 65;

// The options: the record's source and rhythm, then one per field of the record.
std::vector<vostrel::cmdline::Option> Options() {
  std::vector<vostrel::cmdline::Option> options = {
      {"--record", 0, "FILE", "publish this file byte for byte (smaller than the segment)"},
      {"--republish-every", 0, "MS", "also publish every MS milliseconds"},
      {"--reload", 0, "", "ask the simulated driver of this prefix to re-read its record, then end"},
      {"--replay", 0, "FILE", "play a recording of 'vostrelctl record' back, then end"},
      {"--speed", 0, "FACTOR", "with --replay: play FACTOR times as fast (0.5 is half as fast; default 1)"},
      {"--loop", 0, "", "with --replay: play the recording over and over until stopped"},
      {"--fault", 0, "NAME", "break the contract on purpose in the way NAME (repeatable; the list below)"},
      {kPauseOnErrorOption, 0, "", kPauseOnErrorHelp},
  };
  const std::vector<vostrel::cmdline::Option> fields = RecordFlagOptions();
  options.insert(options.end(), fields.begin(), fields.end());
  return options;
}

// The help above the options table: it tells the segment's size.
std::string UsageText() {
  return "usage: vostrel-driver-sim [--record FILE | FIELD OPTIONS] [--republish-every MS] [--fault NAME ...]\n"
         "       vostrel-driver-sim --reload\n"
         "       vostrel-driver-sim --replay FILE [--speed FACTOR] [--loop]\n"
         "Publishes a login record as the telephony driver does, until " +
         std::string(platform::StopRequestsText()) + ".\nThe segment holds " + std::to_string(kUserDataSegmentSize) +
         " bytes. Without --record the record describes the current user and\n"
         "machine; the field options (from --name on) override its fields. A replay publishes the recorded\n"
         "documents and outcomes at their recorded offsets, signals after each document and wherever the\n"
         "recording saw a notice and ends at the recording's end; a file of another version or a damaged\n"
         "line ends it with status 65 before anything is published.\n";
}

// Below the options table: how a running driver is made to publish a changed record.
constexpr std::string_view kNotes =
    "Asked to re-read (SIGHUP on Linux, or 'vostrel-driver-sim --reload' on every system, which signals the\n"
    "event \"VostrelDriverSimReload\" under the same VOSTREL_OBJECT_PREFIX), it reads its --record file again,\n"
    "or builds its record from the machine and its field options again, publishes it and signals\n"
    "\"Tapix4GetUserData\". A file that cannot be read then leaves the record as it was.\n"
    "Exit status: 0 at its end; 1 when it cannot run (or, with --reload, no driver runs); 64 usage error.\n";

// Signalled by `--reload`; the simulated driver alone creates it.
constexpr std::u16string_view kReloadEventName = u"VostrelDriverSimReload";

int UsageError(const std::string& message) { return vostrel::cmdline::UsageError(kProgram, message); }

// Says which shared object could not be made, why, what stands under its name and what to do about it. Returns
// the exit code.
int CannotCreate(platform::ObjectType type, const std::u16string& full_name, platform::Error error) {
  std::fprintf(stderr, "%s\n", CannotCreateMessage(kProgram, type, full_name, error).c_str());
  return 1;
}

// The record's document, from the file or from the machine and the field options. False with a message.
bool BuildDocument(const std::string& record_file, const std::map<std::string, std::string, std::less<>>& fields,
                   std::string& document, std::string& error) {
  if (!record_file.empty()) return LoadRecordFile(record_file, kUserDataSegmentSize, document, error);
  VostrelLoginParams record;
  FillRecordFromMachine(record);
  for (const auto& [flag, value] : fields) {
    if (!ApplyRecordFlag(record, flag, value, error)) return false;
  }
  document.clear();
  record.ToXml(document, "");
  if (document.size() >= kUserDataSegmentSize) {
    error = "the record's document has " + std::to_string(document.size()) + " bytes; the segment holds at most " +
            std::to_string(kUserDataSegmentSize - 1);
    return false;
  }
  return true;
}

// --reload: asks the running driver to re-read. The exit code.
int AskForReload() {
  platform::Error error = platform::Error::kNone;
  if (SetNamedEvent(kReloadEventName, &error)) {
    std::puts("vostrel-driver-sim: asked the running driver to re-read its record");
    return 0;
  }
  std::fprintf(stderr, "vostrel-driver-sim: no simulated driver to ask: the event \"%s\" cannot be signalled: %s\n",
               WideToUtf8(kReloadEventName).c_str(), platform::ErrorName(error));
  return 1;
}

// Publishes the document, then tells the readers (when there is a notice event), then logs `cause` (when
// given) and the publication: the log is written after the notice, so that a reader of the log never delays
// an answer.
void Publish(ESharedMemory& segment, platform::Event& published, const std::string& document,
             std::string_view cause = {}) {
  PublishDocument(segment, document);
  if (published.IsValid()) published.Set();
  if (!cause.empty()) LogLine(kProgram, cause);
  LogLine(kProgram, "published record (" + std::to_string(document.size()) + " bytes), signalled " +
                        std::string(WideToUtf8(kGetUserDataEventName)));
}

// Answers a request as the faults say: at once, late, never, or with the notice before the document. False
// when a stop came while waiting.
bool AnswerRequest(const DriverFaults& faults, platform::Event& stop, platform::Event& requested,
                   ESharedMemory& segment, platform::Event& published, const std::string& document) {
  const std::string request_line = "request: " + WideToUtf8(kSetUserDataEventName);
  if (!faults.Has(DriverFault::kNoAnswer) && !faults.Has(DriverFault::kSlowAnswer) &&
      !faults.Has(DriverFault::kEarlyNotice)) {
    Publish(segment, published, document, request_line);
    return true;
  }
  LogLine(kProgram, request_line);
  if (faults.Has(DriverFault::kNoAnswer)) return true;
  if (faults.Has(DriverFault::kSlowAnswer) &&
      platform::WaitAny({&stop}, faults.answer_delay).status != platform::WaitStatus::kTimedOut) {
    return false;
  }
  if (faults.Has(DriverFault::kEarlyNotice)) {
    // The document is taken down and the notice goes out before the new one is written, which happens
    // only after a while or at the next request: a reader woken by the notice finds no document.
    for (;;) {
      const std::span<char> view = segment.View();
      if (!view.empty()) std::atomic_ref<char>(view[0]).store('\0', std::memory_order_release);
      if (published.IsValid()) published.Set();
      const platform::WaitResult result = platform::WaitAny({&stop, &requested}, kEarlyNoticeLead);
      if (result.status == platform::WaitStatus::kSignaled && result.index == 0) return false;
      PublishDocument(segment, document);
      std::string line = "published record after its notice (";
      LogLine(kProgram, line.append(std::to_string(document.size())).append(" bytes)"));
      if (result.status != platform::WaitStatus::kSignaled) return true;
      LogLine(kProgram, "request: " + WideToUtf8(kSetUserDataEventName));
    }
  }
  Publish(segment, published, document);
  return true;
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

int Run(int native_argc, char** native_argv) {
  platform::UntranslatedStandardStreams();
  // UTF-8 arguments on every system.
  platform::ProgramArguments arguments(native_argc, native_argv);
  const int argc = arguments.argc();
  char** const argv = arguments.argv();
  std::string record_file;
  int republish_ms = -1;
  // The field options, re-applied on every re-read.
  std::map<std::string, std::string, std::less<>> fields;
  std::string replay_file;
  ReplayPace pace;
  bool has_speed = false;

  const std::vector<vostrel::cmdline::Option> options = Options();
  const std::string usage = UsageText();
  const std::string notes = std::string(kNotes) + DriverFaultHelp();
  const vostrel::cmdline::Syntax syntax{
      .program = kProgram, .usage = usage, .options = options, .notes = notes, .answers_version = true};
  DriverFaults faults;
  vostrel::cmdline::Parsed parsed;
  if (const auto status = vostrel::cmdline::ParseCommandLine(argc, argv, syntax, parsed)) return *status;
  if (parsed.Has("--reload")) {
    if (parsed.flags.size() + parsed.values.size() > 1) return UsageError("--reload goes alone");
    return AskForReload();
  }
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
    } else if (flag == "--fault") {
      continue;  // every one of them below
    } else if (flag == "--speed") {
      if (!ParseSpeed(value, pace.speed)) return UsageError("--speed needs a positive factor, such as 0.5 or 2");
      has_speed = true;
    } else {
      // Checked now, so that a bad value is a usage error rather than a failed start.
      VostrelLoginParams probe;
      std::string error;
      if (!ApplyRecordFlag(probe, flag, value, error)) return UsageError(error);
      fields.emplace(flag, value);
    }
  }
  if (!record_file.empty() && !fields.empty()) return UsageError("--record and field options exclude each other");
  pace.loop = parsed.flags.contains("--loop");
  const bool replaying = !replay_file.empty();
  if (replaying && (!record_file.empty() || !fields.empty() || republish_ms > 0)) {
    return UsageError("--replay excludes --record, --republish-every and field options");
  }
  if (!replaying && (has_speed || pace.loop)) return UsageError("--speed and --loop go with --replay");
  for (const auto& [flag, value] : parsed.every_value) {
    std::string error;
    if (flag == "--fault" && !ParseDriverFault(value, faults, error)) return UsageError(error);
  }
  if (replaying && !faults.active.empty()) return UsageError("--replay excludes --fault");
  const std::size_t segment_size =
      faults.Has(DriverFault::kSegmentSize) ? kFaultySegmentSize : std::size_t{kUserDataSegmentSize};

  // A recording is checked whole before anything is made: a damaged one publishes nothing.
  Recording recording;
  if (replaying) {
    if (std::string error; !LoadRecording(replay_file, kUserDataSegmentSize, recording, error)) {
      std::fprintf(stderr, "vostrel-driver-sim: %s\n", error.c_str());
      return kDataError;
    }
  }

  // With --replay the documents come from the recording.
  std::string document;
  if (std::string error; !replaying && (!BuildDocument(record_file, fields, document, error) ||
                                        !FaultedDocument(faults, segment_size, document, error))) {
    std::fprintf(stderr, "vostrel-driver-sim: %s\n", error.c_str());
    return 1;
  }

  platform::Event stop = platform::Event::CreateUnnamed(platform::ResetMode::kManual, false);
  platform::Event reload_asked = platform::Event::CreateUnnamed(platform::ResetMode::kAutomatic, false);
  if (!stop.IsValid() || !reload_asked.IsValid()) {
    std::fprintf(stderr, "vostrel-driver-sim: cannot create the stop event\n");
    return 1;
  }
  platform::StopRequest stop_request(
      [&stop] {
        stop.Set();
        platform::StopWaitingForStandardStreams();
      },
      [&reload_asked] { reload_asked.Set(); });
  if (!stop_request.IsValid()) {
    std::fprintf(stderr, "vostrel-driver-sim: cannot start the thread that waits for %s\n",
                 platform::StopRequestsText());
    return 1;
  }

  // Only a running driver holds its instance lock, and the system lets go of it however the driver ends: a
  // reader that holds the segment or the request event for a while does not make a driver.
  platform::Error error = platform::Error::kNone;
  const platform::InstanceLock instance =
      platform::InstanceLock::TryAcquire(GlobalObjectName(kInstanceLockName), &error);
  if (!instance.IsValid()) {
    if (error == platform::Error::kBusy) {
      std::fprintf(stderr, "vostrel-driver-sim: another driver is running (it holds the driver's instance lock)%s\n",
                   RunningDriverHolders().c_str());
    } else {
      std::fprintf(stderr, "vostrel-driver-sim: cannot take the driver's instance lock \"%s\": %s\n",
                   WideToUtf8(GlobalObjectName(kInstanceLockName)).c_str(), platform::ErrorName(error));
    }
    return 1;
  }

  // A segment that exists now is an ended driver's that readers still hold for the moment of a read: the
  // driver waits for it to go, and publishes into one that outlasts the wait.
  ESharedMemory segment;
  bool existed = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (;;) {
    if (!segment.Create(kUserDataSegmentName, static_cast<std::uint32_t>(segment_size), true, &error, &existed)) {
      return CannotCreate(platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true), error);
    }
    if (!existed || std::chrono::steady_clock::now() >= give_up) break;
    segment.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  platform::Event published;
  platform::Event requested;
  platform::Event auth_failed;
  platform::Event reload_named;
  const struct {
    platform::Event* event;
    std::u16string_view name;
    bool manual_reset;
    bool left_out;
  } events[] = {{&published, kGetUserDataEventName, !faults.Has(DriverFault::kAutoResetNotice),
                 faults.Has(DriverFault::kNoNoticeEvent)},
                {&requested, kSetUserDataEventName, false, false},
                {&auth_failed, kAuthFailedEventName, false, faults.Has(DriverFault::kNoAuthFailedEvent)},
                {&reload_named, kReloadEventName, false, false}};
  for (const auto& e : events) {
    if (e.left_out) continue;
    *e.event = CreateNamedEvent(e.name, e.manual_reset, false, &error);
    if (!e.event->IsValid()) return CannotCreate(platform::ObjectType::kEvent, GlobalObjectName(e.name), error);
  }
  // A left-out authentication event: an unnamed one stands in its place in the wait, never signalled.
  if (!auth_failed.IsValid()) auth_failed = platform::Event::CreateUnnamed(platform::ResetMode::kAutomatic, false);
  LogLine(kProgram,
          "running; segment " + WideToUtf8(kUserDataSegmentName) + " (" + std::to_string(segment_size) + " bytes)");
  if (replaying) return Replay(recording, pace, segment, published, stop, requested, auth_failed);
  Publish(segment, published, document);

  const auto timeout = republish_ms > 0 ? std::chrono::milliseconds(republish_ms) : platform::kInfiniteWait;
  for (;;) {
    const platform::WaitResult result =
        platform::WaitAny({&stop, &requested, &auth_failed, &reload_asked, &reload_named}, timeout);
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
      if (!AnswerRequest(faults, stop, requested, segment, published, document)) break;
    } else if (result.index >= 3) {
      std::string fresh;
      if (std::string why;
          !BuildDocument(record_file, fields, fresh, why) || !FaultedDocument(faults, segment_size, fresh, why)) {
        LogLine(kProgram, "re-read failed, the record stays as it was: " + why);
        continue;
      }
      LogLine(kProgram, "re-read the record");
      document = std::move(fresh);
      Publish(segment, published, document);
    } else {
      LogLine(kProgram,
              "notice: " + WideToUtf8(kAuthFailedEventName) + " (authentication with the published data failed)");
    }
  }
  LogLine(kProgram, "stopping; the segment and events go away");
  return 0;
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  const int status = vostrel::Run(argc, argv);
  if (status != 0 && vostrel::AsksToPauseOnError(argc, argv)) vostrel::WaitForEnter();
  return status;
}
