#pragma once
// Runs the Qt event loop of a measurement until a condition holds.

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdint>

#include "timing.h"

// True as soon as `done` holds; false when it still does not after `timeout_ms`. The loop never blocks
// waiting for an event, so a condition is seen within a pass over the pending events.
template <class Done>
bool RunEventsUntil(Done done, int timeout_ms) {
  const std::int64_t deadline = NowNs() + static_cast<std::int64_t>(timeout_ms) * 1000000;
  while (!done()) {
    if (NowNs() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}
