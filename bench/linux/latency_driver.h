#pragma once
// A stand-in driver in a child process for the update-latency measurement and the signal storm: on each
// command it publishes a new record and signals "Tapix4GetUserData", or, for the baseline, wakes a raw futex
// word, noting the time right before the signal in memory shared with the parent; or it storms the event
// with signals while it republishes.

#include <sys/types.h>

#include <cstdint>

namespace vostrel {

class LatencyDriver {
 public:
  LatencyDriver() = default;
  LatencyDriver(const LatencyDriver&) = delete;
  LatencyDriver& operator=(const LatencyDriver&) = delete;
  ~LatencyDriver();

  // Forks the driver; it creates the segment and the event and publishes a first record. Call before the
  // process starts threads. True once the driver is ready.
  bool Start();

  // Publishes the next record and signals the update event; returns at once.
  void PublishAndSignal();
  // Wakes the raw futex word that BareWait sleeps on; returns at once.
  void WakeBare();
  // The driver's time (NowNs) right before its last signal or wake.
  std::int64_t SentNs() const;
  // The number of the record published last (SampleRecordDocument's variant).
  std::uint64_t LastVariant() const;

  // Sets the update event `count` times, spread evenly over about `duration_ms`, publishing a new record
  // before every `republish_every` signals and once more before the last one; returns at once.
  void Storm(std::uint32_t count, std::uint32_t duration_ms, std::uint32_t republish_every);
  // True once the storm has ended; `signals_sent` and `elapsed_ns` tell what it did, `last_signal_ns` when
  // (NowNs) it gave its last signal.
  bool StormDone(std::uint64_t& signals_sent, std::int64_t& elapsed_ns, std::int64_t& last_signal_ns) const;

  // Sleeps until WakeBare has woken the word, or until Stop; false after Stop. For one thread only.
  bool BareWait();
  // Ends the driver; its objects go with it. Wakes a BareWait.
  void Stop();

 private:
  struct Shared;
  void Command(std::uint32_t command);

  Shared* shared_ = nullptr;
  pid_t child_ = -1;
};

}  // namespace vostrel
