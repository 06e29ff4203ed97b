// Helper process for the exchange tests: a stand-in for the driver's side of the segment and the events.
//
//   driver [SIZE]       creates the user-data segment (SIZE bytes, default 4000) and the update event
//                       (manual reset), says "ready", then acts on input lines, answering each with "done":
//                         text <XML>     writes XML and a NUL at the start of the segment
//                         fill <N> <C>   writes '<' and then N-1 bytes C (no NUL)
//                         signal         sets the update event
//                       At end of input it closes its objects and exits 0.
//   signal-loop         opens the update event, says "ready", and sets it over and over until end of input.
//   stress-writer       opens (or creates) the segment, says "ready", and publishes two records of the
//                       same shape (StressRecord('a') and StressRecord('b')) and garbage in turn, the
//                       driver's way, until end of input.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/publish_document.h"
#include "exchange/shared_memory.h"
#include "stress_record.h"

namespace vostrel {

namespace {

void Say(const std::string& line) { std::cout << line << std::endl; }

// Tells, without blocking, whether the input has ended: a thread of its own reads the input to its end.
class InputEnd {
 public:
  InputEnd()
      : reader_([this] {
          std::string line;
          while (std::getline(std::cin, line)) {
          }
          ended_ = true;
        }) {}
  InputEnd(const InputEnd&) = delete;
  InputEnd& operator=(const InputEnd&) = delete;
  // The input has ended once we look here, so the reader is about to end too.
  ~InputEnd() { reader_.join(); }

  bool Reached() const { return ended_; }

 private:
  std::atomic<bool> ended_{false};
  std::thread reader_;
};

int Driver(int argc, char** argv) {
  const std::uint32_t size = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : kUserDataSegmentSize;
  ESharedMemory segment;
  platform::Event update = CreateNamedEvent(kGetUserDataEventName, true, false);
  if (!segment.Create(kUserDataSegmentName, size, true) || !update.IsValid()) {
    Say("failed");
    return 1;
  }
  Say("ready");
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.starts_with("text ")) {
      std::string text = line.substr(5);
      text.push_back('\0');
      segment.Write(text.data(), static_cast<std::uint32_t>(text.size()));
    } else if (line.starts_with("fill ")) {
      const std::size_t space = line.find(' ', 5);
      std::string bytes(std::stoul(line.substr(5, space - 5)), line.at(space + 1));
      bytes[0] = '<';
      segment.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    } else if (line == "signal") {
      update.Set();
    }
    Say("done");
  }
  return 0;
}

int SignalLoop() {
  platform::Event update = CreateNamedEvent(kGetUserDataEventName, true, false);
  if (!update.IsValid()) return 1;
  const InputEnd input;
  Say("ready");
  for (std::uint64_t i = 0;; ++i) {
    update.Set();
    if (i % 64 == 0 && input.Reached()) return 0;
  }
}

int StressWriter() {
  const std::string records[] = {StressRecord('a'), StressRecord('b')};
  ESharedMemory segment;
  if (!segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true)) return 1;

  std::mt19937 random(12345);
  std::vector<char> garbage(kUserDataSegmentSize);
  const char kPieces[] = "<>/=\"&;#xV!?- abcdefgVostrelLoginParams";
  // As the driver publishes: the first byte gets its final value last, so that a writer stopped in the
  // middle of a rewrite never leaves a half-written record that looks published.
  const auto write_record = [&](const std::string& record) { PublishDocument(segment, record); };
  write_record(records[0]);
  const InputEnd input;
  Say("ready");
  for (std::uint64_t cycle = 0;; ++cycle) {
    switch (cycle % 3) {
      case 0:
        write_record(records[0]);
        break;
      case 1:
        write_record(records[1]);
        break;
      default:
        // 4000 bytes without a NUL, starting with '<' (now and then with something else: nothing published).
        for (char& c : garbage) c = kPieces[random() % (sizeof kPieces - 1)];
        garbage[0] = cycle % 3000 == 2 ? 'x' : '<';
        write_record(std::string(garbage.begin(), garbage.end()));
        break;
    }
    if (cycle % 64 == 0) {
      if (input.Reached()) return 0;
      // Bursts of rewrites that land in the middle of the reader's copies, and quiet spells in which a
      // reader can take two copies of one record.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  using namespace vostrel;
  if (argc < 2) return 64;
  const std::string command = argv[1];
  if (command == "driver") return Driver(argc, argv);
  if (command == "signal-loop") return SignalLoop();
  if (command == "stress-writer") return StressWriter();
  return 64;
}
