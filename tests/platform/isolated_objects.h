#pragma once
// A fixture that gives each test its own object name prefix (VOSTREL_OBJECT_PREFIX), so that tests running
// in parallel never meet each other's objects, and checks at the end that the test left no object behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

class IsolatedObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The files in /dev/shm of objects under this test's prefix that some process holds.
  std::vector<std::string> ObjectFiles() const;

  std::string prefix_;
};

// Path of the helper program that holds, sets and waits on objects in its own process.
std::string PlatformHelper();
