#include "request_round_trip.h"

#include <linux/futex.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cpu_placement.h"
#include "ctl/request.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "exchange/shared_memory.h"
#include "platform/wait.h"
#include "recorder_beside.h"
#include "sample_record.h"
#include "tests/support/child_process.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr double kTargetRatio = 1.3;
constexpr std::uint64_t kRecordVariant = 42;
// Figure and baseline take turns in blocks of this many round trips, so that a change in the machine's
// load hits both; the first block of each is dropped while caches and the scheduler settle.
constexpr int kBlock = 50;
// The driver writes two lines of about 100 bytes per request: a block stays far below a pipe's 64 KiB.
constexpr auto kDrainPause = std::chrono::milliseconds(5);
constexpr std::uint32_t kQuit = 2;

std::atomic_ref<std::uint32_t> Word(std::uint32_t& word) { return std::atomic_ref<std::uint32_t>(word); }

void FutexWait(std::uint32_t* word, std::uint32_t value) {
  while (Word(*word).load(std::memory_order_acquire) == value) {
    syscall(SYS_futex, word, FUTEX_WAIT, value, nullptr, nullptr, 0);
  }
}

void FutexWake(std::uint32_t* word, std::uint32_t value) {
  Word(*word).store(value, std::memory_order_release);
  syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

// The baseline's other process: answers each wake on `go` with a wake on `ack`, until told to quit.
pid_t StartPartner(WakeSlot* slot) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  for (;;) {
    FutexWait(&slot->go, 0);
    if (Word(slot->go).exchange(0) == kQuit) _exit(0);
    FutexWake(&slot->ack, 1);
  }
}

// The record the driver publishes and the baseline reads, as a file for the driver's --record.
std::string WriteRecordFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vostrel-request-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  const std::string document = SampleRecordDocument(kRecordVariant);
  const bool written = write(fd, document.data(), document.size()) == static_cast<ssize_t>(document.size());
  close(fd);
  if (!written) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

// The processes of the measurement, all on one CPU or all free.
bool Place(const cpu_set_t& cpus, pid_t sim, pid_t partner) {
  return sched_setaffinity(0, sizeof cpus, &cpus) == 0 && sched_setaffinity(sim, sizeof cpus, &cpus) == 0 &&
         sched_setaffinity(partner, sizeof cpus, &cpus) == 0;
}

struct Samples {
  std::vector<std::int64_t> request, to_notice, to_read;  // the figure and its two parts
  std::vector<std::int64_t> bare, wakes, read;            // the baseline and its two parts
  std::vector<std::int64_t> held;                         // the request with both events held open
  std::vector<std::int64_t> notice_open, notice_close;    // the request's own opens, without a driver
  std::vector<std::int64_t> request_set;
  long sent = 0;  // requests made, warm-up included
};

class RoundTrips {
 public:
  RoundTrips(platform::ChildProcess& sim, WakeSlot* slot)
      : sim_(sim),
        slot_(slot),
        notice_(CreateNamedEvent(kGetUserDataEventName, true, false)),
        request_(platform::Event::Open(GlobalObjectName(kSetUserDataEventName))) {}

  // Opens what the round trips use; false when any of it cannot be had.
  bool Open() {
    platform::Error error = platform::Error::kNone;
    return notice_.IsValid() && request_.IsValid() && requester_.Open(error) == RequestResult::kAnswered;
  }

  // One request through the library, as vostrelctl request makes it once its events are open.
  bool Request(Samples& samples, bool keep) {
    platform::Event no_stop;
    RecordRead read;
    RequestTimes times;
    platform::Error error = platform::Error::kNone;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const std::int64_t start = NowNs();
    const RequestResult result = requester_.Request(deadline, no_stop, read, times, error);
    const std::int64_t end = NowNs();
    ++samples.sent;
    if (result != RequestResult::kAnswered || !read.valid() ||
        read.record.ComputerName != SampleComputerName(kRecordVariant)) {
      std::fprintf(stderr, "request: no answer with the published record (result %d, %s)\n", static_cast<int>(result),
                   platform::ErrorName(error));
      return false;
    }
    if (keep) {
      samples.request.push_back(end - start);
      samples.to_notice.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(times.to_notice).count());
      samples.to_read.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(times.to_read).count());
    }
    return true;
  }

  // The same request with both events opened once for the run, for information: the share of the opens.
  bool HeldRequest(Samples& samples, bool keep) {
    RecordRead read;
    platform::Event* const events[] = {&notice_};
    const std::int64_t start = NowNs();
    notice_.Reset();
    request_.Set();
    const bool noticed = platform::WaitAny(events, std::chrono::seconds(5)).status == platform::WaitStatus::kSignaled;
    if (noticed) ReadRecord(read);
    const std::int64_t end = NowNs();
    ++samples.sent;
    if (!noticed || !read.valid() || read.record.ComputerName != SampleComputerName(kRecordVariant)) {
      std::fprintf(stderr, "request: no answer with the published record to a request on held events\n");
      return false;
    }
    if (keep) samples.held.push_back(end - start);
    return true;
  }

  // Two raw wakes between this process and the partner, then ReadPublishedData of the driver's record.
  bool Bare(Samples& samples, bool keep) {
    ESharedMemory segment;
    const std::int64_t start = NowNs();
    FutexWake(&slot_->go, 1);
    FutexWait(&slot_->ack, 0);
    Word(slot_->ack).store(0);
    const std::int64_t woken = NowNs();
    const std::u16string text = ReadPublishedData(segment);
    const std::int64_t end = NowNs();
    if (text.find(SampleComputerName(kRecordVariant)) == std::u16string::npos) {
      std::fprintf(stderr, "request: the baseline did not read the published record\n");
      return false;
    }
    if (keep) {
      samples.bare.push_back(end - start);
      samples.wakes.push_back(woken - start);
      samples.read.push_back(end - woken);
    }
    return true;
  }

  // Takes what the driver has written so far, so that its pipe never fills; counts its request lines.
  void Drain() {
    std::string line;
    while (sim_.ReadLine(line, kDrainPause)) Count(line);
  }

  // Waits up to `timeout` until the driver has logged `sent` requests. True when it has.
  bool AwaitLogged(long sent, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (logged_ < sent && std::chrono::steady_clock::now() < until) {
      if (sim_.ReadLine(line, std::chrono::milliseconds(100))) Count(line);
    }
    return logged_ == sent;
  }

  long logged() const { return logged_; }

 private:
  void Count(const std::string& line) {
    if (line.find("request: ") != std::string::npos) ++logged_;
  }

  platform::ChildProcess& sim_;
  WakeSlot* slot_;
  platform::Event notice_;
  platform::Event request_;
  // vostrelctl request's events, opened once as the command opens them before its clock starts.
  DataRequester requester_;
  long logged_ = 0;
};

// The request's own steps around the driver, on events of our own that nobody waits on: the open of the
// notice event with its reset (before RequestTimes' clock starts), and the open, set and close of the
// request event (within its signal -> notice).
void MeasureOpens(int rounds, Samples& samples) {
  constexpr std::u16string_view kNotice = u"VostrelBenchRequestNotice";
  constexpr std::u16string_view kRequest = u"VostrelBenchRequestSignal";
  platform::Event notice = CreateNamedEvent(kNotice, true, false);
  platform::Event request = CreateNamedEvent(kRequest, false, false);
  if (!notice.IsValid() || !request.IsValid()) return;
  for (int i = 0; i < rounds; ++i) {
    request.Reset();
    const std::int64_t start = NowNs();
    platform::Event opened = CreateNamedEvent(kNotice, true, false);
    opened.Reset();
    const std::int64_t notice_ready = NowNs();
    SetNamedEvent(kRequest);
    samples.request_set.push_back(NowNs() - notice_ready);
    const std::int64_t closing = NowNs();
    opened.Close();
    samples.notice_close.push_back(NowNs() - closing);
    samples.notice_open.push_back(notice_ready - start);
  }
}

// Figure and baseline in alternating blocks until each has `requests` round trips.
bool Measure(RoundTrips& trips, int requests, Samples& samples) {
  for (int i = 0; i < kBlock; ++i) {
    if (!trips.Request(samples, false) || !trips.Bare(samples, false) || !trips.HeldRequest(samples, false)) {
      return false;
    }
  }
  trips.Drain();
  for (int done = 0; done < requests; done += kBlock) {
    const int block = std::min(kBlock, requests - done);
    for (int i = 0; i < block; ++i) {
      if (!trips.Request(samples, true)) return false;
    }
    trips.Drain();
    for (int i = 0; i < block; ++i) {
      if (!trips.Bare(samples, true)) return false;
    }
    for (int i = 0; i < block; ++i) {
      if (!trips.HeldRequest(samples, true)) return false;
    }
    trips.Drain();
  }
  MeasureOpens(requests, samples);
  return true;
}

std::string Us(double us) { return Fixed(us, 1) + " us"; }

}  // namespace

bool MeasureRequestRoundTrip(const std::string& bin, int requests, std::vector<ResultRow>& rows) {
  WakeSlot* slot = MapWakeSlot();
  if (slot == nullptr) return false;
  const std::string record_file = WriteRecordFile();
  const pid_t partner = record_file.empty() ? -1 : StartPartner(slot);
  if (partner < 0) {
    std::fprintf(stderr, "request: the record file or the baseline's partner could not be made\n");
    if (!record_file.empty()) unlink(record_file.c_str());
    UnmapWakeSlot(slot);
    return false;
  }

  const CpuPlacement cpus = CurrentCpus();
  const cpu_set_t& all_cpus = cpus.all;
  const cpu_set_t& one_cpu = cpus.first;

  Samples pinned, free_placement, beside;
  std::vector<ResultRow> recorder_rows;
  bool ok = false, beside_measured = false;
  long logged = 0, sent = 0;
  {
    // The driver under this run's object prefix, which it inherits: no real driver is ever asked.
    platform::ChildProcess sim;
    std::string line;
    bool ready = sim.Start(bin + "/vostrel-driver-sim", {"--record", record_file}, platform::kNoInput);
    while (ready && line.find("published record") == std::string::npos) {
      ready = sim.ReadLine(line, std::chrono::seconds(10));
    }
    if (!ready) {
      std::fprintf(stderr, "request: vostrel-driver-sim did not start\n");
    } else {
      RoundTrips trips(sim, slot);
      const bool opened = trips.Open();
      if (!opened) std::fprintf(stderr, "request: the driver's events could not be opened\n");
      // Both ends on one CPU: the figure is the software path. With free placement an idle virtual CPU's
      // own wake-up comes and goes with the scheduler's choices; those figures follow for information.
      ok = opened && Place(one_cpu, sim.id(), partner) && Measure(trips, requests, pinned) &&
           Place(all_cpus, sim.id(), partner) && Measure(trips, requests, free_placement);
      sched_setaffinity(0, sizeof all_cpus, &all_cpus);
      const TimedRequest timed = [&trips, &beside](std::int64_t& ns) {
        if (!trips.Request(beside, true)) return false;
        ns = beside.request.back();
        return true;
      };
      beside_measured = ok && MeasureBesideRecorder(
                                  bin, requests, timed, [&trips] { trips.Drain(); }, recorder_rows);
      sent = pinned.sent + free_placement.sent + beside.sent;
      trips.AwaitLogged(sent, std::chrono::seconds(5));
      logged = trips.logged();
      if (logged != sent) std::fprintf(stderr, "request: the driver logged %ld requests of %ld\n", logged, sent);
    }
    sim.RequestStop();
    sim.Wait();
  }
  FutexWake(&slot->go, kQuit);
  waitpid(partner, nullptr, 0);
  UnmapWakeSlot(slot);
  unlink(record_file.c_str());
  if (!ok || pinned.request.empty() || pinned.bare.empty()) {
    std::fprintf(stderr, "the request measurement did not complete\n");
    return false;
  }

  ResultRow row;
  row.figure = "vostrelctl request -> record read";
  const double request_us = QuantileUs(pinned.request, 0.5);
  const double bare_us = QuantileUs(pinned.bare, 0.5);
  row.value = Us(request_us);
  row.baseline = Us(bare_us);
  row.ratio = request_us / bare_us;
  row.target = "<= " + Fixed(kTargetRatio, 2) + "x";
  // Each answer must be the driver's answer to its own request: one request line for each.
  row.pass = row.ratio <= kTargetRatio && logged == sent;
  row.notes.push_back("medians of " + std::to_string(pinned.request.size()) +
                      " requests each to vostrel-driver-sim, all processes on one CPU; p90 " +
                      Us(QuantileUs(pinned.request, 0.9)) + " / " + Us(QuantileUs(pinned.bare, 0.9)) +
                      "; the driver logged " + std::to_string(logged) + " requests of " + std::to_string(sent));
  const double notice_open_us = QuantileUs(pinned.notice_open, 0.5);
  const double request_set_us = QuantileUs(pinned.request_set, 0.5);
  const double to_notice_us = QuantileUs(pinned.to_notice, 0.5);
  const double wakes_us = QuantileUs(pinned.wakes, 0.5);
  row.notes.push_back("request: signal -> notice " + Us(to_notice_us) + ", notice -> record read (read, parse) " +
                      Us(QuantileUs(pinned.to_read, 0.5)));
  row.notes.push_back("outside the round trip, once per command: open of the notice event " + Us(notice_open_us) +
                      " and its close " + Us(QuantileUs(pinned.notice_close, 0.5)) +
                      "; open, set, close of the request event " + Us(request_set_us) + " (alone, nobody waiting)");
  row.notes.push_back("baseline: raw futex round trip with another process (two wakes) " + Us(wakes_us) +
                      ", ReadPublishedData of the same " + std::to_string(SampleRecordDocument(kRecordVariant).size()) +
                      "-byte record " + Us(QuantileUs(pinned.read, 0.5)));
  row.notes.push_back(
      "for information, the same request on both events held open for the run: " + Us(QuantileUs(pinned.held, 0.5)) +
      " (" + Fixed(QuantileUs(pinned.held, 0.5) / bare_us, 3) + "x the baseline)");
  const double free_request_us = QuantileUs(free_placement.request, 0.5);
  const double free_bare_us = QuantileUs(free_placement.bare, 0.5);
  row.notes.push_back("free placement, for information: " + Us(free_request_us) + " against " + Us(free_bare_us) +
                      " (" + Fixed(free_request_us / free_bare_us, 3) + "x); signal -> notice " +
                      Us(QuantileUs(free_placement.to_notice, 0.5)) + ", two raw wakes " +
                      Us(QuantileUs(free_placement.wakes, 0.5)));
  rows.push_back(row);
  rows.insert(rows.end(), recorder_rows.begin(), recorder_rows.end());
  return beside_measured;
}

}  // namespace vostrel
