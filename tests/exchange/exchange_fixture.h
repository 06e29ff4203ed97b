#pragma once
// Fixture for the exchange tests: own object names per test (see isolated_objects.h) and a stand-in driver
// process.

#include <string>

#include "platform/child_process.h"
#include "isolated_objects.h"
#include "tests/support/helper_program.h"

class ExchangeTest : public IsolatedObjectsTest {
 protected:
  // Starts the stand-in driver with a segment of `size` bytes; true once it is ready.
  static bool StartDriver(platform::ChildProcess& driver, std::uint32_t size = 4000) {
    std::string line;
    return driver.Start(ExchangeHelper(), {"driver", std::to_string(size)}) && driver.ReadLine(line) && line == "ready";
  }
  // Gives the driver one command and waits until it has carried it out.
  static bool Tell(platform::ChildProcess& driver, const std::string& command) {
    std::string line;
    return driver.WriteLine(command) && driver.ReadLine(line) && line == "done";
  }
  static std::string ExchangeHelper() { return HelperProgram(VOSTREL_EXCHANGE_HELPER); }
};
