#pragma once
// Fixture for the tests of the simulated driver and companion and the headless reader, run as real
// processes under a prefix of their own.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sim/program_run.h"
#include "tests/support/child_process.h"
#include "tests/support/helper_program.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

inline const std::string kDriver = HelperProgram(VOSTREL_DRIVER_SIM);
inline const std::string kCompanion = HelperProgram(VOSTREL_COMPANION_SIM);
inline const std::string kRead = HelperProgram(VOSTREL_READ);

// Starts a command (program first) with its standard error on the output pipe.
inline bool StartCommand(platform::ChildProcess& child, const std::vector<std::string>& command) {
  return child.Start(command.front(), {command.begin() + 1, command.end()},
                     platform::ChildStreams{.pipe_input = false, .error_to_output = true});
}

// Output and exit code of a command run to its end, standard error included. A command that has not ended
// a minute after its output stopped (a driver that was to be refused and runs instead) is killed, so that
// the case fails with what it said rather than holding the run; its status is then the killed one.
inline ProgramRun RunCommand(const std::vector<std::string>& command) {
  platform::ChildProcess child;
  ProgramRun run;
  if (!StartCommand(child, command)) return run;
  std::string line;
  while (child.ReadLine(line)) run.output += line + "\n";
  if (!child.WaitForEnd(std::chrono::seconds(60))) child.KillHard();
  run.status = child.Wait();
  return run;
}

// Runs the driver `command` with a record file and checks what comes of it: with `refusal`, a one-line
// message naming it and exit status 1; without, the 3999-byte record published and a clean stop.
inline void ExpectRecordFileOutcome(const std::vector<std::string>& command, const char* refusal) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartCommand(driver, command));
  std::string output;
  std::string line;
  bool published = false;
  while (!published && driver.ReadLine(line)) {
    output += line + "\n";
    published = line.find("published record (3999 bytes)") != std::string::npos;
  }
  // A driver that hangs is ended here.
  if (refusal == nullptr) {
    driver.RequestStop();
  } else {
    driver.KillHard();
  }
  const int status = driver.Wait();
  if (refusal == nullptr) {
    EXPECT_TRUE(published) << output;
    EXPECT_EQ(status, 0);
  } else {
    EXPECT_EQ(status, 1) << output;
    EXPECT_TRUE(output.starts_with("vostrel-driver-sim: ")) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find(refusal), std::string::npos) << output;
  }
}

class SimulatorsTest : public IsolatedObjectsTest {
 protected:
  // Starts the driver and waits for its first publication.
  void StartDriver(const std::vector<std::string>& args) {
    ASSERT_TRUE(driver_.Start(kDriver, args));
    ASSERT_TRUE(WaitForLine(driver_, "published record"));
  }

  std::string WriteFile(const std::string& content, const std::string& suffix = ".xml") {
    std::string path = testing::TempDir() + prefix_ + suffix;
    // A UTF-8 name, through the wide file API on Windows.
    std::ofstream(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary) << content;
    return path;
  }

  void StopDriver() {
    driver_.RequestStop();
    EXPECT_EQ(driver_.Wait(), 0) << "the driver ends cleanly on a stop request";
  }

  platform::ChildProcess driver_;
};

}  // namespace vostrel
