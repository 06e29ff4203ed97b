// Child processes as the tests and measurements drive them: their output line by line or byte for byte,
// a stop they are asked for, a hard kill, and what they used.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform_helper.h"
#include "tests/support/emulator.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

// Names of the helpers' objects get the test's prefix; none may be left behind.
class ChildProcessTest : public IsolatedObjectsTest {
 protected:
  ChildProcessTest() : IsolatedObjectsTest({.events = {u"Global\\NoSuchEvent"}}) {}
};

TEST_F(ChildProcessTest, LinesComeWithoutTheirEndsAndTheWholeOutputAsWritten) {
  const std::string text = "one\r\ntwo\n\nthree\r\r\nrest";
  platform::ChildProcess lines;
  ASSERT_TRUE(lines.Start(PlatformHelper(), {"write", text}, platform::kNoInput));
  std::vector<std::string> read;
  std::string line;
  while (lines.ReadLine(line)) read.push_back(line);
  // One carriage return goes with the line feed; an unfinished last line is no line.
  EXPECT_EQ(read, (std::vector<std::string>{"one", "two", "", "three\r"}));
  EXPECT_EQ(lines.Wait(), 0);

  platform::ChildProcess bytes;
  ASSERT_TRUE(bytes.Start(PlatformHelper(), {"write", text}, platform::kNoInput));
  ASSERT_TRUE(bytes.ReadLine(line));
  std::string rest;
  EXPECT_TRUE(bytes.ReadToEnd(rest));
  EXPECT_EQ(rest, "two\n\nthree\r\r\nrest") << "what ReadLine had taken in but not returned comes first";
  EXPECT_EQ(bytes.Wait(), 0);
}

TEST_F(ChildProcessTest, ReadUntilSkipsToTheLineWithThePrefix) {
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start(PlatformHelper(), {"write", "a 1\nb 2\na 3\n"}, platform::kNoInput));
  std::string line;
  ASSERT_TRUE(child.ReadUntil("b ", line));
  EXPECT_EQ(line, "b 2");
  EXPECT_FALSE(child.ReadUntil("c ", line)) << "the output ends without one";
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(ChildProcessTest, AStopRequestIsHeardAndAHardKillIsReported) {
  platform::ChildProcess asked;
  ASSERT_TRUE(asked.Start(PlatformHelper(), {"await-stop"}, platform::kNoInput));
  std::string line;
  ASSERT_TRUE(asked.ReadLine(line));
  ASSERT_EQ(line, "ready");
  EXPECT_NE(asked.id(), 0);
  ASSERT_TRUE(asked.RequestStop());
  ASSERT_TRUE(asked.ReadLine(line));
  EXPECT_EQ(line, "stopped") << "the child's own code ran on the request";
  EXPECT_EQ(asked.Wait(), 0);
  EXPECT_EQ(asked.id(), 0) << "a child waited for is gone";
  EXPECT_FALSE(asked.RequestStop());
  EXPECT_EQ(asked.Wait(), -1);

  platform::ChildProcess killed;
  ASSERT_TRUE(killed.Start(PlatformHelper(), {"await-stop"}, platform::kNoInput));
  ASSERT_TRUE(killed.ReadLine(line));
  EXPECT_FALSE(killed.WaitForEnd(std::chrono::milliseconds(0))) << "it waits for a request";
  killed.KillHard();
  EXPECT_TRUE(killed.WaitForEnd(std::chrono::seconds(60)));
  EXPECT_FALSE(killed.ReadLine(line)) << "nothing more: no cleanup ran";
  EXPECT_EQ(killed.Wait(), platform::kKilledExitCode);
}

TEST_F(ChildProcessTest, AChildThatEndsOnItsOwnKeepsItsExitCodeDespiteAHardKill) {
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start(PlatformHelper(), {"set-event", "Global\\NoSuchEvent"}, platform::kNoInput));
  ASSERT_TRUE(child.WaitForEnd(std::chrono::seconds(60)));
  child.KillHard();
  EXPECT_EQ(child.Wait(), 3);
}

// What every system shows of an ended child; Wine tells an ended child's processor time only in part and
// its memory not at all, so the whole figures are checked in tests/platform/linux/child_usage_test.cpp.
TEST_F(ChildProcessTest, UsageTellsTheProcessorTimeAndMemoryUsed) {
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start(PlatformHelper(), {"spin", "200"}, platform::kNoInput));
  platform::ChildUsage usage{
      .user_cpu = std::chrono::microseconds(-1), .system_cpu = std::chrono::microseconds(-1), .peak_memory_kib = -1};
  ASSERT_EQ(child.Wait(&usage), 0);
  // Wine reads a process's processor time from the process while it lives: once it has ended, what it
  // spent can read as none (one run in several). Windows keeps it with the process.
  if (!RunsUnderWine()) {
    EXPECT_GT(usage.user_cpu + usage.system_cpu, std::chrono::microseconds(0));
  }
  EXPECT_GE(usage.user_cpu.count(), 0);
  EXPECT_GE(usage.system_cpu.count(), 0);
  EXPECT_GE(usage.peak_memory_kib, 0);
}

TEST_F(ChildProcessTest, AProgramThatCannotBeStartedLeavesNoChild) {
  platform::ChildProcess child;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(child.Start("/nonexistent/program", {}));
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(message.starts_with("ChildProcess: cannot start /nonexistent/program: ")) << message;
  EXPECT_NE(message.find(" failed, error "), std::string::npos) << "the call and the system's error: " << message;
  EXPECT_EQ(child.id(), 0);
  EXPECT_EQ(child.Wait(), -1);
  EXPECT_FALSE(child.WriteLine("anything"));

  std::string first_line = "stale";
  EXPECT_EQ(platform::RunChild("/nonexistent/program", {}, &first_line), -1);
  EXPECT_EQ(platform::RunChild(PlatformHelper(), {"write", "first\nsecond\n"}, &first_line), 0);
  EXPECT_EQ(first_line, "first");
}

}  // namespace

}  // namespace vostrel
