// libsystemd is loaded by the first question about login sessions, never at a program's start: every
// vostrelctl command would otherwise pay for it and what it pulls in.
#include "platform/linux/sd_login.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/process.h"

namespace vostrel {

namespace {

bool LibsystemdMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/libsystemd.so") != std::string::npos) return true;
  }
  return false;
}

// Runs in a fresh process (re-executed, not forked), so that no earlier case has loaded the library. The
// exit code names the step that failed.
[[noreturn]] void CheckLoadOrder() {
  platform::ProcessServices& services = platform::SystemProcessServices();
  if (LibsystemdMapped()) std::_Exit(1);
  std::vector<platform::ProcessEntry> processes;
  services.ListProcesses(processes);
  services.ProcessExeName(getpid());
  if (LibsystemdMapped()) std::_Exit(2);
  const bool has_session = services.ProcessSession(getpid()).has_value();
  services.ActiveConsoleSession();
  if (!has_session) std::_Exit(3);
  // Without systemd there are no sessions to ask sd-login about; with it the library is loaded now.
  const bool expected = platform::SystemdBooted() && platform::SdLogin() != nullptr;
  if (LibsystemdMapped() != expected) std::_Exit(4);
  std::_Exit(0);
}

TEST(SdLoginTest, LoadedOnlyWhenASessionIsAskedFor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckLoadOrder(), testing::ExitedWithCode(0), "");
}

TEST(SdLoginTest, BootedMatchesTheRunFolder) {
  // Without systemd the answer must not depend on libsystemd; with it sd-login must be loadable, as
  // libsystemd0 is part of every systemd installation.
  if (!platform::SystemdBooted()) GTEST_SKIP() << "systemd is not the init system here";
  ASSERT_NE(platform::SdLogin(), nullptr);
  char** seats = nullptr;
  const int count = platform::SdLogin()->get_seats(&seats);
  EXPECT_GE(count, 0);
  for (int i = 0; i < count; ++i) std::free(seats[i]);
  std::free(seats);
}

}  // namespace

}  // namespace vostrel
