// vostrel-stress: stress and fault runs of the tester, each ending by itself, with the figures they show:
//   storm      100,000 signals of "Tapix4GetUserData" within about a second while the dialog runs
//   cycles     1,000 start/stop cycles of the notification thread with signals arriving
//   driver     the driver killed with SIGKILL while the tester runs, then started again
//   companion  the companion killed with SIGKILL while the tester runs
// Run from the optimised build on a display (scripts/stress.sh provides one).
//
//   vostrel-stress [--only PART] [--storm-signals N] [--storm-ms MS] [--cycles N]
// Exit status 0 when every run shows what the tool promises, 1 otherwise.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linux/latency_driver.h"
#include "linux/stress_cycles.h"
#include "linux/stress_faults.h"
#include "linux/stress_report.h"
#include "linux/stress_storm.h"
#include "platform/object_name.h"
#include "platform/process.h"
#include "textutil/utf_convert.h"

int main(int argc, char** argv) {
  std::string only;
  std::uint32_t storm_signals = 100000;
  std::uint32_t storm_ms = 1000;
  int cycles = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: vostrel-stress [--only PART] [--storm-signals N] [--storm-ms MS] [--cycles N]\n");
      return 64;
    }
    const std::string value = argv[++i];
    if (flag == "--only") {
      only = value;
    } else if (flag == "--storm-signals") {
      storm_signals = static_cast<std::uint32_t>(std::stoul(value));
    } else if (flag == "--storm-ms") {
      storm_ms = static_cast<std::uint32_t>(std::stoul(value));
    } else if (flag == "--cycles") {
      cycles = std::stoi(value);
    } else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 64;
    }
  }
  const auto wanted = [&](const char* part) { return only.empty() || only == part; };
  const std::string prefix = "stress" + std::to_string(getpid());
  setenv(platform::kObjectPrefixVariable, prefix.c_str(), 1);
  const std::string bin = WideToUtf8(platform::ExecutableDirectory());

  StressReport report;
  // Forking parts first, while this process has no other thread.
  if (wanted("cycles")) RunThreadCycles(cycles, report);
  LatencyDriver driver;
  const bool storm = wanted("storm");
  if (storm && !driver.Start()) {
    std::fprintf(stderr, "the stand-in driver did not start\n");
    return 1;
  }
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  if (storm) {
    RunSignalStorm(driver, storm_signals, storm_ms, report);
    driver.Stop();
  }
  if (wanted("driver")) RunDriverKill(bin, report);
  if (wanted("companion")) RunCompanionKill(bin, report);
  std::printf(report.AllOk() ? "all stress runs show what the tool promises\n" : "SOME STRESS RUNS FAILED\n");
  return report.AllOk() ? 0 : 1;
}
