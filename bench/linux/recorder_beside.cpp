#include "recorder_beside.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/support/child_process.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr double kTargetRatio = 1.1;
// With and without the recorder take turns in blocks of this many round trips; the first block of each
// is dropped while caches and the scheduler settle.
constexpr int kBlock = 50;
constexpr auto kRecorderStart = std::chrono::seconds(10);

// The number of whole lines in `path`; the recorder flushes each line as it writes it.
int LinesIn(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return static_cast<int>(std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
}

// vostrelctl record into a file of its own, running from Start until the object ends.
class Recorder {
 public:
  explicit Recorder(std::string path) : path_(std::move(path)) {}
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder() { Stop(); }

  // True once it has written its header and its first read of the segment, and so waits for notices.
  bool Start(const std::string& bin) {
    if (!child_.Start(bin + "/vostrelctl", {"record", "--output", path_}, platform::kNoInputQuiet)) return false;
    const auto until = std::chrono::steady_clock::now() + kRecorderStart;
    while (LinesIn(path_) < 2) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Lines written: the header, the first read, one per notice (or change), and the end.
  int Stop() {
    if (stopped_) return lines_;
    stopped_ = true;
    child_.RequestStop();
    const int status = child_.Wait();
    lines_ = status == 0 ? LinesIn(path_) : -1;
    unlink(path_.c_str());
    return lines_;
  }

 private:
  std::string path_;
  platform::ChildProcess child_;
  bool stopped_ = false;
  int lines_ = -1;
};

std::string RecordingPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vostrel-bench-recording-" +
         std::to_string(getpid()) + ".jsonl";
}

bool Block(const TimedRequest& request, int count, std::vector<std::int64_t>* samples) {
  for (int i = 0; i < count; ++i) {
    std::int64_t ns = 0;
    if (!request(ns)) return false;
    if (samples != nullptr) samples->push_back(ns);
  }
  return true;
}

std::string Us(double us) { return Fixed(us, 1) + " us"; }

}  // namespace

bool MeasureBesideRecorder(const std::string& bin, int requests, const TimedRequest& request,
                           const std::function<void()>& between_blocks, std::vector<ResultRow>& rows) {
  std::vector<std::int64_t> alone, beside;
  long recorded = 0, lines = 0;
  const int warm_up = std::min(kBlock, requests);
  for (int done = -warm_up; done < requests;) {
    const bool keep = done >= 0;
    const int block = keep ? std::min(kBlock, requests - done) : warm_up;
    done += block;
    if (!Block(request, block, keep ? &alone : nullptr)) return false;
    between_blocks();
    Recorder recorder(RecordingPath());
    if (!recorder.Start(bin)) {
      std::fprintf(stderr, "request beside a recorder: vostrelctl record did not start\n");
      return false;
    }
    if (!Block(request, block, keep ? &beside : nullptr)) return false;
    const int written = recorder.Stop();
    between_blocks();
    if (written < 0) {
      std::fprintf(stderr, "request beside a recorder: vostrelctl record failed\n");
      return false;
    }
    // Header, first read and end besides the lines of the exchange.
    if (keep) {
      lines += written - 3;
      recorded += block;
    }
  }
  if (alone.empty() || beside.empty()) return false;

  ResultRow row;
  row.figure = "vostrelctl request beside vostrelctl record";
  const double beside_us = QuantileUs(beside, 0.5);
  const double alone_us = QuantileUs(alone, 0.5);
  row.value = Us(beside_us);
  row.baseline = Us(alone_us) + " alone";
  row.ratio = beside_us / alone_us;
  row.target = "<= " + Fixed(kTargetRatio, 2) + "x";
  row.pass = row.ratio <= kTargetRatio;
  row.notes.push_back("medians of " + std::to_string(beside.size()) +
                      " requests each, free placement, in alternating blocks; p90 " + Us(QuantileUs(beside, 0.9)) +
                      " / " + Us(QuantileUs(alone, 0.9)));
  // The requester resets the notice only at its next request, so the recorder mostly finds it standing and
  // reads the segment on its own pace instead: fewer notice lines than requests are expected.
  row.notes.push_back("the recorders wrote " + std::to_string(lines) + " lines of events beside " +
                      std::to_string(recorded) + " requests");
  rows.push_back(row);
  return true;
}

}  // namespace vostrel
