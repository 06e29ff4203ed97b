#pragma once
// Runs the Qt event loop until a condition holds, with a generous bound instead of a fixed sleep.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <functional>

// True as soon as `done` holds; false when it still does not after `timeout_ms`.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeout_ms = 60000) {
  QDeadlineTimer deadline(timeout_ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}
