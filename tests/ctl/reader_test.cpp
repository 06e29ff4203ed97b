// vostrel-read as scripts use it: its exit statuses, what it writes and what it keeps back.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_info.h"
#include "tests/sim/simulators_fixture.h"

namespace vostrel {

namespace {

// A whole document with its XML declaration. With --show-password the tool must give back exactly
// these bytes, so any edit here changes that expectation too.
const std::string kRecord =
    R"(<?xml version="1.0" encoding="utf-8" ?><VostrelLoginParams Version="1.0">)"
    R"(<AuthenticationName>jdoe</AuthenticationName><AuthenticationPassword>s3cret</AuthenticationPassword>)"
    R"(<ServerName>srv01</ServerName></VostrelLoginParams>)";

class ReaderTest : public IsolatedObjectsTest {
 protected:
  // Writes the document to a temporary file named by the fixture's prefix and has the driver
  // publish it. It waits for "published record" so that every read after it finds the record and
  // not a missing segment. A failed ASSERT returns only from this helper.
  void Publish(const std::string& document) {
    const std::string path = testing::TempDir() + prefix_ + ".xml";
    std::ofstream(path, std::ios::binary) << document;
    ASSERT_TRUE(driver_.Start(kDriver, {"--record", path}, platform::kNoInput));
    ASSERT_TRUE(WaitForLine(driver_, "published record"));
  }
  void TearDown() override {
    // Only a test that called Publish has a driver; UsageErrorsNameTheProblem never starts one.
    if (driver_.id() > 0) {
      driver_.RequestStop();
      // Stopped on request, the driver must end with status 0.
      EXPECT_EQ(driver_.Wait(), 0);
    }
    // The base class tears down last, once the driver that used its objects is gone.
    IsolatedObjectsTest::TearDown();
  }

  platform::ChildProcess driver_;
};

TEST_F(ReaderTest, DocumentShowsThePasswordOnlyWhenAskedTo) {
  Publish(kRecord);
  const ProgramRun masked = RunToEnd(kRead, {"--xml"});
  EXPECT_EQ(masked.status, 0);
  EXPECT_EQ(masked.output.find("s3cret"), std::string::npos) << masked.output;
  EXPECT_NE(masked.output.find("<AuthenticationPassword>******</AuthenticationPassword>"), std::string::npos);
  EXPECT_NE(masked.output.find("<AuthenticationName>jdoe</AuthenticationName>"), std::string::npos);

  const ProgramRun shown = RunToEnd(kRead, {"--xml", "--show-password"});
  EXPECT_EQ(shown.status, 0);
  // The exact document followed by a single line feed: nothing masked, reformatted or added.
  EXPECT_EQ(shown.output, kRecord + "\n");

  const ProgramRun help = RunToEnd(kRead, {"--help"});
  EXPECT_NE(help.output.find("--show-password"), std::string::npos);
}

// A time-out too large for the clock means no time-out, not an immediate end.
TEST_F(ReaderTest, HugeTimeoutKeepsWatching) {
  Publish(kRecord);
  // The second value is the largest unsigned 64-bit number and the third fits no 64-bit integer.
  // Each must still mean no time-out.
  for (const char* timeout : {"9223372036", "18446744073709551615", "99999999999999999999999"}) {
    SCOPED_TRACE(timeout);
    platform::ChildProcess watcher;
    ASSERT_TRUE(watcher.Start(kRead, {"--watch", "--timeout", timeout}, platform::kNoInput));
    ASSERT_TRUE(WaitForLine(watcher, "LumacordMode: "));  // the report's last line
    // Its first update may still be the driver's publication; then it falls silent.
    std::string line;
    // Reads until 300 ms pass with no line, so the watcher is idle before it is killed.
    while (watcher.ReadLine(line, std::chrono::milliseconds(300))) {
    }
    watcher.KillHard();
    // Any status other than the killed one means the watcher had already ended on its own.
    EXPECT_EQ(watcher.Wait(), platform::kKilledExitCode) << "it had ended by itself";
  }
}

TEST_F(ReaderTest, UsageErrorsNameTheProblem) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--watch", "--timeout", "-1"},
       "--timeout needs a number of seconds, got '-1' (or with a unit: 500ms, 2s, 1min)"},
      {{"--watch", "--timeout"}, "option '--timeout' needs a value"},
      {{"--show-password"}, "--show-password needs --xml"},
      {{"--timeout", "5"}, "--timeout needs --watch"},
      {{"--watch", "--timeout", "soon"},
       "--timeout needs a number of seconds, got 'soon' (or with a unit: 500ms, 2s, 1min)"},
      {{"--xml", "--watch"}, "--xml and --watch exclude each other"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunToEnd(kRead, c.args, kErrorsToOutput);
    // Every usage error ends with status 64. The trace names the case by its first argument.
    EXPECT_EQ(run.status, 64) << c.args[0];
    // Both lines end as the system's lines do.
    const std::string line_end(platform::SystemLineEnd());
    std::string expected = "vostrel-read: " + c.message;
    // kErrorsToOutput puts the error stream in run.output, so this compares the whole output: the
    // message line, the hint line and nothing more.
    expected.append(line_end).append("Try 'vostrel-read --help'.").append(line_end);
    EXPECT_EQ(run.output, expected);
  }
}

}  // namespace

}  // namespace vostrel
