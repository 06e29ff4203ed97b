#pragma once
// Fixture for the vostrelctl tests: own object names per test, the simulated driver or a stand-in that
// publishes what the test tells it, and vostrelctl run as a program.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "tests/sim/program_run.h"
#include "tests/support/child_process.h"
#include "tests/support/helper_program.h"
#include "tests/support/isolated_objects.h"

#include <nlohmann/json.hpp>

namespace vostrel {

inline const std::string kVostrelctl = HelperProgram(VOSTRELCTL);
inline const std::string kVostrelRead = HelperProgram(VOSTREL_READ);
inline const std::string kDriverSim = HelperProgram(VOSTREL_DRIVER_SIM);
inline const std::string kExchangeHelper = HelperProgram(VOSTREL_EXCHANGE_HELPER);

// vostrelctl's text ends its lines as the system does.
inline const std::string kLineEnd(platform::SystemLineEnd());

// The run's standard output, and its standard error apart, as a script sees them.
struct ScriptRun {
  int status = -1;
  std::string out;
  std::string err;
};

class CtlTest : public IsolatedObjectsTest {
 protected:
  void TearDown() override {
    if (driver_.id() > 0) {
      // The simulated driver ends on a stop request, the stand-in at the end of its input (a stop request
      // ends it only where it is a signal's default action, as on Linux).
      driver_.CloseInput();
      driver_.RequestStop();
      driver_.Wait();
    }
    IsolatedObjectsTest::TearDown();
  }

  // Starts the simulated driver with `args` and waits for its first publication.
  void StartDriverSim(const std::vector<std::string>& args) {
    ASSERT_TRUE(driver_.Start(kDriverSim, args, platform::ChildStreams{.pipe_input = false}));
    ASSERT_TRUE(WaitForLine(driver_, "published record"));
  }

  // Stops the simulated driver and waits for its end.
  void StopDriverSim() {
    driver_.RequestStop();
    EXPECT_EQ(driver_.Wait(), 0);
  }

  // Starts the stand-in driver, which publishes on command ("text <XML>", "signal").
  void StartStandIn() {
    std::string line;
    ASSERT_TRUE(driver_.Start(kExchangeHelper, {"driver"}) && driver_.ReadLine(line) && line == "ready");
  }
  bool Tell(const std::string& command) {
    std::string line;
    return driver_.WriteLine(command) && driver_.ReadLine(line) && line == "done";
  }

  // Runs vostrelctl with `args`; standard error goes to a file of its own.
  ScriptRun Run(const std::vector<std::string>& args, const std::string& program = kVostrelctl) {
    const std::string err_file = testing::TempDir() + prefix_ + ".err";
    const ProgramRun run =
        RunToEnd(program, args, platform::ChildStreams{.pipe_input = false, .error_file = err_file.c_str()});
    ScriptRun result{run.status, run.output, ReadFile(err_file)};
    std::remove(err_file.c_str());
    return result;
  }

  static std::string ReadFile(const std::string& path);
  // Writes `text` to a file `name` in the test's temporary folder; returns its path.
  static std::string WriteTempFile(const std::string& name, const std::string& text);

  platform::ChildProcess driver_;
};

inline std::string CtlTest::ReadFile(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

inline std::string CtlTest::WriteTempFile(const std::string& name, const std::string& text) {
  std::string path = testing::TempDir() + name;
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  return path;
}

// Parses one line of JSON; a null value when it is none.
inline nlohmann::json ParseJson(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

// A record document with the given name and password, the rest defaults.
inline std::string RecordWith(const std::string& name, const std::string& password = "", int ssl_mode = 0) {
  return R"(<?xml version="1.0" encoding="utf-8" ?><VostrelLoginParams Version="1.0">)"
         "<ClientLoginOption>1</ClientLoginOption><AuthenticationName>" +
         name + "</AuthenticationName><AuthenticationPassword>" + password + "</AuthenticationPassword><SSLMode>" +
         std::to_string(ssl_mode) + "</SSLMode></VostrelLoginParams>";
}

}  // namespace vostrel
