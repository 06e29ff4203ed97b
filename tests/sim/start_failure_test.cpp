// A simulator that cannot start: the advice on a refused segment, and the wait for Enter that its Start-menu
// entry asks for, so that the console window it opened stays until the message has been read.
#include "sim/start_failure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "simulators_fixture.h"

namespace vostrel {

namespace {

// The exact prompt text: the wait test expects it, followed by a line feed, as the first line
// written, and the pause test watches the child's output for it to know that the child now waits.
constexpr std::string_view kPrompt = "Press Enter to close this window.";

// Only access denied without the right to create global objects gets advice; with the right, the
// denial is another account's segment and gets an empty string, as does any other error. Advice
// must contain each of the six fragments.
TEST(SegmentRefusalAdviceTest, NamesTheRightOnlyWhenItIsWhatIsMissing) {
  const struct {
    const char* what;
    platform::Error error;
    bool may_create_global;
    bool advised;
  } cases[] = {
      {"access denied without the right", platform::Error::kAccessDenied, false, true},
      {"access denied with the right: another account's segment", platform::Error::kAccessDenied, true, false},
      {"another failure without the right", platform::Error::kOutOfResources, false, false},
      {"an incompatible object without the right", platform::Error::kIncompatible, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string advice = SegmentRefusalAdvice(c.error, c.may_create_global);
    if (!c.advised) {
      EXPECT_EQ(advice, "");
      continue;
    }
    for (const char* part : {"\"Create global objects\"", "SeCreateGlobalPrivilege", "elevated",
                             "\"Run as administrator\"", "as the same user", "grant"}) {
      EXPECT_NE(advice.find(part), std::string::npos) << part << " missing from:\n" << advice;
    }
  }
}

// The wait reads through the first line feed and no further, so "abc\nrest" leaves "rest"; with no
// input it returns at end of input, and every case still prompts.
TEST(WaitForEnterTest, AsksAndReadsUpToTheLinesEndOrTheInputsEnd) {
  const struct {
    const char* what;
    std::string input;
    std::string left;  // what the wait leaves unread
  } cases[] = {{"a line", "\nrest", "rest"}, {"text, then Enter", "abc\nrest", "rest"}, {"no input", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Temporary files stand in for the console; the input is written, then rewound so that the
    // wait reads it from its start.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    std::fputs(c.input.c_str(), in);
    std::rewind(in);
    WaitForEnter(in, out);
    std::string left;
    for (int ch = std::fgetc(in); ch != EOF; ch = std::fgetc(in)) left += static_cast<char>(ch);
    std::rewind(out);
    char said[128] = {};
    // The prompt must be there even when there was no input to read.
    ASSERT_NE(std::fgets(said, sizeof said, out), nullptr);
    EXPECT_EQ(std::string(said), std::string(kPrompt) + "\n");
    EXPECT_EQ(left, c.left);
    std::fclose(in);
    std::fclose(out);
  }
}

using StartFailurePauseTest = SimulatorsTest;

// Each simulator with and without the option, failing and not: only a failure with the option asks for Enter,
// after the message, and the program ends once it has had its line.
TEST_F(StartFailurePauseTest, OnlyAFailureWithTheOptionWaitsForEnter) {
  // This companion runs until the shutdown event, so that each second companion below meets it and
  // ends with status 1.
  platform::ChildProcess first_companion;
  ASSERT_TRUE(first_companion.Start(kCompanion, {}, platform::kNoInput));
  ASSERT_TRUE(WaitForLine(first_companion, "waiting for TapixShutDownNotifyForInstallUninstall"));
  const struct {
    const char* what;
    std::vector<std::string> command;
    int status;
    bool waits;
  } cases[] = {
      {"driver failing with the option", {kDriver, "--pause-on-error", "--record", "/nonexistent/r.xml"}, 1, true},
      {"driver failing without it", {kDriver, "--record", "/nonexistent/r.xml"}, 1, false},
      {"driver's usage error with the option", {kDriver, "--pause-on-error", "--speed", "2"}, 64, true},
      {"driver's help with the option", {kDriver, "--pause-on-error", "--help"}, 0, false},
      {"second companion with the option", {kCompanion, "--pause-on-error"}, 1, true},
      {"second companion without it", {kCompanion}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ChildProcess child;
    // Standard error joins standard output so the message and the prompt come in their written
    // order, and input is piped so the test can press Enter.
    ASSERT_TRUE(child.Start(c.command.front(), {c.command.begin() + 1, c.command.end()},
                            platform::ChildStreams{.pipe_input = true, .error_to_output = true}));
    std::string output;
    std::string line;
    bool prompted = false;
    // Stops at the prompt: past it the child waits for input, and the next read would only run out
    // its time.
    while (!prompted && child.ReadLine(line)) {
      output += line + "\n";
      prompted = line.find(kPrompt) != std::string::npos;
    }
    EXPECT_EQ(prompted, c.waits) << output;
    if (prompted) {
      // Asked after the message, not instead of it.
      EXPECT_GT(output.find(kPrompt), output.find(c.command.front() == kDriver ? "vostrel-driver-sim" : "vostreln3"))
          << output;
      // With a zero timeout this only checks that the child still runs once it has prompted.
      EXPECT_FALSE(child.WaitForEnd(std::chrono::milliseconds(0))) << "it ended without waiting for Enter";
      // An empty line is the Enter the child waits for.
      ASSERT_TRUE(child.WriteLine(""));
    }
    EXPECT_EQ(child.Wait(), c.status) << output;
  }
  // Signalling the shutdown event lets the first companion end by itself with 0.
  ASSERT_TRUE(SetNamedEvent(kShutdownEventName));
  EXPECT_EQ(first_companion.Wait(), 0);
}

}  // namespace

}  // namespace vostrel
