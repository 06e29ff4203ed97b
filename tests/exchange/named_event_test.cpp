/*
 * These tests check the named event helpers under the fixture's own names. Set and reset on a
 * missing name create nothing, and both reach an event in the Global name space, also from another
 * process. Creating a name that already exists opens that event with its reset mode and state
 * unchanged.
 */
#include "exchange/named_event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "exchange_fixture.h"
#include "platform/wait.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;
using NamedEventTest = ExchangeTest;

// Polls with a zero timeout. On an auto-reset event a successful poll uses up the signal.
bool IsSignaled(platform::Event& event) {
  return platform::WaitAny({&event}, 0ms).status == platform::WaitStatus::kSignaled;
}

TEST_F(NamedEventTest, SetAndResetOnAMissingEventCreateNothing) {
  EXPECT_FALSE(SetNamedEvent(u"Missing"));
  ResetNamedEvent(u"Missing");
  EXPECT_FALSE(platform::Event::Open(u"Global\\Missing").IsValid());
  EXPECT_EQ(LeftoverObjects(), std::vector<std::string>());
}

TEST_F(NamedEventTest, SetAndResetReachTheEventInTheGlobalNameSpace) {
  platform::Event event = CreateNamedEvent(u"Shared", true, false);
  ASSERT_TRUE(event.IsValid());
  EXPECT_FALSE(IsSignaled(event));
  EXPECT_TRUE(SetNamedEvent(u"Shared"));
  EXPECT_TRUE(IsSignaled(event));
  EXPECT_TRUE(IsSignaled(event)) << "manual reset: stays signalled";
  ResetNamedEvent(u"Shared");
  EXPECT_FALSE(IsSignaled(event));
  EXPECT_FALSE(platform::Event::Open(u"Shared").IsValid()) << "events are always global";

  // From another process.
  std::string line;
  EXPECT_EQ(platform::RunChild(PlatformHelper(), {"set-event", "Global\\Shared"}, &line), 0);
  EXPECT_TRUE(IsSignaled(event));
}

TEST_F(NamedEventTest, CreateOnAnExistingEventKeepsItsModeAndState) {
  platform::Event manual = CreateNamedEvent(u"Kept", true, true);
  // The existing manual, signalled event wins over the requested auto-reset, unsignalled one, so
  // two polls both see it signalled.
  platform::Event opened = CreateNamedEvent(u"Kept", false, false);
  ASSERT_TRUE(opened.IsValid());
  EXPECT_TRUE(IsSignaled(opened));
  EXPECT_TRUE(IsSignaled(opened));

  platform::Event automatic = CreateNamedEvent(u"Auto", false, true);
  EXPECT_TRUE(IsSignaled(automatic));
  // The first poll used up the auto-reset signal.
  EXPECT_FALSE(IsSignaled(automatic));
}

}  // namespace

}  // namespace vostrel
