// Helper process for the platform tests: holds, sets and waits on named objects in a process of its own.
//
//   hold-segment NAME SIZE [TEXT]       create or open, write TEXT at the start; "ready created|existed SIZE"
//   hold-event NAME manual|auto set|clear
//                                       create or open; "ready created|existed"; then "set", "reset" and
//                                       "pulse" (set, then reset at once) lines
//                                       on the input act on the event, each answered with "done"
//   hold-lock NAME                      take the instance lock; "ready" or "busy" (exit 3)
//   set-event NAME                      open-only and set; "set" (exit 0) or "missing" (exit 3)
//   count-releases EVENT DONE COUNTER [once]
//                                       "ready"; then wait for DONE (index 0) or EVENT (index 1); each EVENT
//                                       adds one to the first 32-bit word of segment COUNTER; with "once",
//                                       only the first does and then the helper waits for DONE alone
//   write TEXT                          TEXT on standard output as it is, no line end added
//   write-chunks out|err COUNT SIZE     COUNT chunks of SIZE bytes (NumberedChunk) through the platform's
//                                       standard stream writes; exit 1 when one fails
//   await-stop                          "ready"; on a stop request "stopped" and exit 0
//   spin MS                             uses MS milliseconds of processor time, then exits 0
//
// Holders keep their objects until their input ends, then close them and exit 0.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "helper_process.h"
#include "platform/event.h"
#include "platform/instance_lock.h"
#include "platform/shared_segment.h"
#include "platform/standard_stream.h"
#include "platform/stop_request.h"
#include "platform/system_info.h"
#include "platform/wait.h"
#include "platform_helper.h"

namespace vostrel {

namespace {

std::u16string Wide(const char* text) {
  std::u16string out;
  for (; *text != '\0'; ++text) out += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return out;
}

void Say(const std::string& line) { std::cout << line << std::endl; }

int HoldSegment(int argc, char** argv) {
  if (argc < 4) return 64;
  bool existed = false;
  platform::SharedSegment segment = platform::SharedSegment::CreateOrOpen(Wide(argv[2]), std::stoul(argv[3]), &existed);
  if (!segment.IsValid()) {
    Say("failed");
    return 1;
  }
  if (argc > 4) std::memcpy(segment.data(), argv[4], std::min(std::strlen(argv[4]), segment.size()));
  Say(std::string("ready ") + (existed ? "existed " : "created ") + std::to_string(segment.size()));
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}

int HoldEvent(int argc, char** argv) {
  if (argc < 5) return 64;
  const auto mode =
      std::strcmp(argv[3], "manual") == 0 ? platform::ResetMode::kManual : platform::ResetMode::kAutomatic;
  bool existed = false;
  platform::Event event =
      platform::Event::CreateOrOpen(Wide(argv[2]), mode, std::strcmp(argv[4], "set") == 0, &existed);
  if (!event.IsValid()) {
    Say("failed");
    return 1;
  }
  Say(std::string("ready ") + (existed ? "existed" : "created"));
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "set") event.Set();
    if (line == "reset") event.Reset();
    if (line == "pulse") {
      event.Set();
      event.Reset();
    }
    Say("done");
  }
  return 0;
}

int SetEvent(int argc, char** argv) {
  if (argc < 3) return 64;
  platform::Event event = platform::Event::Open(Wide(argv[2]));
  if (!event.IsValid()) {
    Say("missing");
    return 3;
  }
  event.Set();
  Say("set");
  return 0;
}

int CountReleases(int argc, char** argv) {
  if (argc < 5) return 64;
  platform::Event event = platform::Event::Open(Wide(argv[2]));
  platform::Event done = platform::Event::Open(Wide(argv[3]));
  platform::SharedSegment counter = platform::SharedSegment::CreateOrOpen(Wide(argv[4]), sizeof(std::uint32_t));
  if (!event.IsValid() || !done.IsValid() || !counter.IsValid()) {
    Say("failed");
    return 1;
  }
  const bool once = argc > 5 && std::strcmp(argv[5], "once") == 0;
  Say("ready");
  for (;;) {
    const platform::WaitResult result = platform::WaitAny({&done, &event});
    if (result.status != platform::WaitStatus::kSignaled) return 2;
    if (result.index == 0) return 0;
    std::atomic_ref<std::uint32_t>(*static_cast<std::uint32_t*>(counter.data())).fetch_add(1);
    if (once) return platform::WaitAny({&done}).status == platform::WaitStatus::kSignaled ? 0 : 2;
  }
}

int HoldLock(int argc, char** argv) {
  if (argc < 3) return 64;
  const platform::InstanceLock lock = platform::InstanceLock::TryAcquire(Wide(argv[2]));
  if (!lock.IsValid()) {
    Say("busy");
    return 3;
  }
  Say("ready");
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}

int AwaitStop() {
  platform::Event stop = platform::Event::CreateUnnamed(platform::ResetMode::kManual, false);
  const platform::StopRequest stop_request([&stop] { stop.Set(); });
  if (!stop.IsValid() || !stop_request.IsValid()) return 1;
  Say("ready");
  if (platform::WaitAny({&stop}).status != platform::WaitStatus::kSignaled) return 1;
  Say("stopped");
  return 0;
}

int WriteChunks(int argc, char** argv) {
  if (argc < 5) return 64;
  const auto stream =
      std::strcmp(argv[2], "err") == 0 ? platform::StandardStream::kError : platform::StandardStream::kOutput;
  const int count = std::stoi(argv[3]);
  const std::size_t size = std::stoul(argv[4]);
  for (int i = 0; i < count; ++i) {
    if (platform::WriteStandardStream(stream, NumberedChunk(i, size)).outcome != platform::StreamWrite::kWritten) {
      return 1;
    }
  }
  return 0;
}

int Spin(int argc, char** argv) {
  if (argc < 3) return 64;
  const std::chrono::microseconds until = OwnProcessorTime() + std::chrono::milliseconds(std::stol(argv[2]));
  volatile std::uint64_t sum = 0;
  while (OwnProcessorTime() < until) sum = sum + 1;
  return 0;
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  if (argc < 2) return 64;
  const std::string command = argv[1];
  if (command == "hold-segment") return HoldSegment(argc, argv);
  if (command == "hold-event") return HoldEvent(argc, argv);
  if (command == "set-event") return SetEvent(argc, argv);
  if (command == "hold-lock") return HoldLock(argc, argv);
  if (command == "count-releases") return CountReleases(argc, argv);
  if (command == "write" && argc > 2) {
    platform::UntranslatedStandardStreams();
    return std::fputs(argv[2], stdout) < 0 ? 1 : 0;
  }
  if (command == "write-chunks") return WriteChunks(argc, argv);
  if (command == "await-stop") return AwaitStop();
  if (command == "spin") return Spin(argc, argv);
  return 64;
}
