#pragma once
// Fixture for the exchange tests: own object names per test (see tests/support/isolated_objects.h) and a
// stand-in driver process.

#include <cstdint>
#include <string>

#include "exchange/full_object_name.h"
#include "platform_helper.h"
#include "tests/support/child_process.h"
#include "tests/support/helper_program.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

class ExchangeTest : public IsolatedObjectsTest {
 protected:
  // Besides the driver's objects, the segments and events that the exchange tests make under their own names.
  ExchangeTest()
      : IsolatedObjectsTest({.segments = {GlobalObjectName(u"Seg"), GlobalObjectName(std::u16string(252, u'n')),
                                          SegmentObjectName(std::u16string(259, u'n'), false)},
                             .events = {GlobalObjectName(u"Shared"), GlobalObjectName(u"Kept"),
                                        GlobalObjectName(u"Auto"), GlobalObjectName(u"Missing")}}) {}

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

}  // namespace vostrel
