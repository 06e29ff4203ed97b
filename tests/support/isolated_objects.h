#pragma once
// The one fixture of the tests that make named objects (platform, exchange, simulators, vostrelctl): each
// test gets its own object name prefix (VOSTREL_OBJECT_PREFIX), so that tests running in parallel never
// meet each other's objects, and at its end the test must have left no object behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostrel {

// Full names ("Global\\Seg") of the objects that the tests of a suite make, for the check at the end.
struct UsedObjectNames {
  std::vector<std::u16string> segments = {};
  std::vector<std::u16string> events = {};
};

class IsolatedObjectsTest : public ::testing::Test {
 protected:
  // The exchange's own objects (the driver's segment and events) are always looked for; `used` adds the
  // names of the suite's own objects.
  explicit IsolatedObjectsTest(UsedObjectNames used = {});

  void SetUp() override;
  void TearDown() override;

  // The objects under this test's prefix that still exist: those of the looked-for names that can be
  // opened, and those that the backend finds by itself (on Linux, every held file of the prefix).
  std::vector<std::string> LeftoverObjects() const;

  std::string prefix_;

 private:
  UsedObjectNames used_;
};

}  // namespace vostrel
