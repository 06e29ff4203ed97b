// The window system for a test executable that drives dialogs: started before its first test and ended
// after its last, headless, so that tests need no display.
#include <gtest/gtest.h>

#include <memory>

#include "dialog/ui_driver.h"

namespace vostrel {

namespace {

class WindowSystemEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { window_system_ = std::make_unique<HeadlessWindowSystem>(); }
  void TearDown() override { window_system_.reset(); }

 private:
  std::unique_ptr<HeadlessWindowSystem> window_system_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new WindowSystemEnvironment);

}  // namespace

}  // namespace vostrel
