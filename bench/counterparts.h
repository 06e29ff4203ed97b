#pragma once
// The simulated driver, with its record published, and the simulated companion, running for as long as
// the object lives: what the tester meets when it starts.

#include <string>

#include "tests/support/child_process.h"

namespace vostrel {

class Counterparts {
 public:
  Counterparts() = default;
  Counterparts(const Counterparts&) = delete;
  Counterparts& operator=(const Counterparts&) = delete;
  // Asks both to stop and waits for them.
  ~Counterparts();

  // `bin` is the folder of the programs. False, with a message on standard error, when either does not
  // start or the driver does not publish.
  bool Start(const std::string& bin);

 private:
  platform::ChildProcess driver_;
  platform::ChildProcess companion_;
};

}  // namespace vostrel
