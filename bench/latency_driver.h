#pragma once
// A stand-in driver in a child process for the update-latency measurement: on each command it publishes a
// new record and signals "Tapix4GetUserData", or, for the baseline, wakes a raw futex word, noting the time
// right before the signal in memory shared with the parent.

#include <sys/types.h>

#include <cstdint>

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
