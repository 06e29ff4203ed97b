// vostrel-driver-sim: stands in for the telephony driver. It publishes a login record in the user-data
// segment, signals "Tapix4GetUserData" after each publication, publishes again on every
// "Tapix4SetUserData" (and periodically, if asked), and reports every "Tapix4AuthFailed" notice.
#include <atomic>
#include <charconv>
#include <chrono>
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
#include "platform/program_arguments.h"
#include "platform/stop_request.h"
#include "platform/system_info.h"
#include "platform/wait.h"
#include "sim/console_log.h"
#include "sim/driver_faults.h"
#include "sim/driver_record.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::string_view kProgram = "vostrel-driver-sim";

// The options: the record's source and rhythm, then one per field of the record.
std::vector<vostrel::cmdline::Option> Options() {
  std::vector<vostrel::cmdline::Option> options = {
      {"--record", 0, "FILE", "publish this file byte for byte (smaller than the segment)"},
      {"--republish-every", 0, "MS", "also publish every MS milliseconds"},
      {"--fault", 0, "NAME", "break the contract on purpose in the way NAME (repeatable; the list below)"},
  };
  const std::vector<vostrel::cmdline::Option> fields = RecordFlagOptions();
  options.insert(options.end(), fields.begin(), fields.end());
  return options;
}

// The help above the options table: it tells the segment's size.
std::string UsageText() {
  return "usage: vostrel-driver-sim [--record FILE | FIELD OPTIONS] [--republish-every MS] [--fault NAME ...]\n"
         "Publishes a login record as the telephony driver does, until SIGINT or SIGTERM. The segment holds\n" +
         std::to_string(kUserDataSegmentSize) +
         " bytes. Without --record the record describes the current user and machine; the field options\n"
         "(from --name on) override its fields.\n";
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

// Publishes the document, then tells the readers (when there is a notice event).
void Publish(ESharedMemory& segment, platform::Event& published, const std::string& document) {
  PublishDocument(segment, document);
  if (published.IsValid()) published.Set();
  LogLine(kProgram, "published record (" + std::to_string(document.size()) + " bytes), signalled " +
                        std::string(WideToUtf8(kGetUserDataEventName)));
}

// Answers a request as the faults say: at once, late, never, or with the notice before the document. False
// when a stop came while waiting.
bool AnswerRequest(const DriverFaults& faults, platform::Event& stop, platform::Event& requested,
                   ESharedMemory& segment, platform::Event& published, const std::string& document) {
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

  const std::vector<vostrel::cmdline::Option> options = Options();
  const std::string usage = UsageText();
  const std::string faults_help = DriverFaultHelp();
  const vostrel::cmdline::Syntax syntax{.program = kProgram, .usage = usage, .options = options, .notes = faults_help};
  DriverFaults faults;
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
    } else if (flag == "--fault") {
      continue;  // every one of them below
    } else {
      std::string error;
      if (!ApplyRecordFlag(record, flag, value, error)) return UsageError(error);
      has_field_flags = true;
    }
  }
  if (!record_file.empty() && has_field_flags) return UsageError("--record and field options exclude each other");
  for (const auto& [flag, value] : parsed.every_value) {
    std::string error;
    if (flag == "--fault" && !ParseDriverFault(value, faults, error)) return UsageError(error);
  }
  const std::size_t segment_size =
      faults.Has(DriverFault::kSegmentSize) ? kFaultySegmentSize : std::size_t{kUserDataSegmentSize};

  std::string document;
  if (!record_file.empty()) {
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

  if (std::string error; !FaultedDocument(faults, segment_size, document, error)) {
    std::fprintf(stderr, "vostrel-driver-sim: %s\n", error.c_str());
    return 1;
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
    if (!segment.Create(kUserDataSegmentName, static_cast<std::uint32_t>(segment_size), true, &error, &existed)) {
      return CannotCreate(platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true), error);
    }
    if (!existed) break;
    if (OpenNamedEvent(kSetUserDataEventName).IsValid()) {
      std::fprintf(stderr, "vostrel-driver-sim: the user-data segment exists already: another driver is running\n");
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
    bool left_out;
  } events[] = {{&published, kGetUserDataEventName, !faults.Has(DriverFault::kAutoResetNotice),
                 faults.Has(DriverFault::kNoNoticeEvent)},
                {&requested, kSetUserDataEventName, false, false},
                {&auth_failed, kAuthFailedEventName, false, faults.Has(DriverFault::kNoAuthFailedEvent)}};
  for (const auto& e : events) {
    if (e.left_out) continue;
    *e.event = CreateNamedEvent(e.name, e.manual_reset, false, &error);
    if (!e.event->IsValid()) return CannotCreate(platform::ObjectType::kEvent, GlobalObjectName(e.name), error);
  }
  LogLine(kProgram,
          "running; segment " + WideToUtf8(kUserDataSegmentName) + " (" + std::to_string(segment_size) + " bytes)");
  Publish(segment, published, document);

  const auto timeout = republish_ms > 0 ? std::chrono::milliseconds(republish_ms) : platform::kInfiniteWait;
  for (;;) {
    // Without its event, no authentication notice can come.
    platform::Event* const waited[] = {&stop, &requested, &auth_failed};
    const platform::WaitResult result =
        platform::WaitAny(std::span<platform::Event* const>(waited, auth_failed.IsValid() ? 3 : 2), timeout);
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
      if (!AnswerRequest(faults, stop, requested, segment, published, document)) break;
    } else {
      LogLine(kProgram,
              "notice: " + WideToUtf8(kAuthFailedEventName) + " (authentication with the published data failed)");
    }
  }
  LogLine(kProgram, "stopping; the segment and events go away");
  return 0;
}
