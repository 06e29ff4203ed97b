// The simulators under the shell's resource limits: record files without end (a device, a FIFO) run into
// an address-space limit instead of the machine's memory, and a simulator that cannot start its thread
// for SIGINT or SIGTERM says so and ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/sim/simulators_fixture.h"
#include "tests/support/sanitizer_build.h"

namespace vostrel {

namespace {

using SimulatorLimitsTest = SimulatorsTest;

// The command that runs `program` with `args` after the shell's `ulimit` with each of `limits` (for
// example "-v 1048576"), without them in sanitizer builds, which cannot run under an address-space limit.
std::vector<std::string> Limited(const std::vector<std::string>& limits, const std::string& program,
                                 const std::vector<std::string>& args) {
  std::string script;
  for (const std::string& limit : limits) script += "ulimit " + limit + " && ";
  std::vector<std::string> command = {program};
  if (!kSanitizerBuild) command = {"/bin/sh", "-c", script + "exec \"$0\" \"$@\"", program};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

TEST_F(SimulatorLimitsTest, DriverRefusesRecordFilesWithoutEnd) {
  const std::string fifo = testing::TempDir() + prefix_ + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string path;
    const char* refusal;
  } cases[] = {
      {"endless device", "/dev/zero", "is a character device, not a regular file"},
      {"FIFO without a writer", fifo, "is a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A driver that reads without bound runs into the limit instead of taking the machine's memory.
    ExpectRecordFileOutcome(Limited({"-v 1048576"}, kDriver, {"--record", c.path}), c.refusal);
  }
  unlink(fifo.c_str());
}

TEST_F(SimulatorLimitsTest, SimulatorsThatCannotStartTheirSignalThreadSaySoAndEnd) {
  if (kSanitizerBuild) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
  // A thread's stack is as large as the stack limit; with that above the address-space limit no thread
  // can be made, while the process itself, whose main stack grows as it needs, still starts.
  const std::vector<std::string> no_threads = {"-v 524288", "-s 1048576"};
  const struct {
    std::string program;
    const char* message;
  } cases[] = {
      {kDriver, "vostrel-driver-sim: cannot start the thread that waits for SIGINT or SIGTERM\n"},
      {kCompanion, "vostreln3.exe: cannot start the thread that waits for SIGINT or SIGTERM\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunCommand(Limited(no_threads, c.program, {}));
    EXPECT_EQ(run.status, 1) << c.program << ":\n" << run.output;
    EXPECT_EQ(run.output, c.message);
  }
}
// A full disk or a closed pipe must not look like a successful read to the script.
TEST_F(SimulatorLimitsTest, ReaderFailsOnAFullOutput) {
  StartDriver({"--record", WriteFile("<VostrelLoginParams Version=\"1.0\"></VostrelLoginParams>")});
  for (const char* mode : {"", "--xml"}) {
    const ProgramRun run = RunToEnd("/bin/sh", {"-c", std::string("exec \"$0\" ") + mode + " >/dev/full", kRead});
    SCOPED_TRACE(mode);
    // sh's exec replaces it: the status is the reader's own.
    EXPECT_EQ(run.status, 74);
  }
  StopDriver();
}

}  // namespace

}  // namespace vostrel
