#pragma once
// Ends the test program when calls that must never block have not returned after a generous time: a hang
// would otherwise last until ctest's time-out and not say where it was.

#include <signal.h>
#include <unistd.h>

namespace vostrel {

class Watchdog {
 public:
  explicit Watchdog(unsigned seconds = 30) {
    struct sigaction action {};
    action.sa_handler = &Expired;
    sigaction(SIGALRM, &action, &previous_);
    alarm(seconds);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    alarm(0);
    sigaction(SIGALRM, &previous_, nullptr);
  }

 private:
  static void Expired(int) {
    static const char kMessage[] = "watchdog: a call that must not block has not returned; the test fails\n";
    (void)!write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(1);
  }

  struct sigaction previous_ {};
};

}  // namespace vostrel
