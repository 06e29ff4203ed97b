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

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>

#include "cmdline/command_line.h"
#include "linux/latency_driver.h"
#include "linux/stress_cycles.h"
#include "linux/stress_faults.h"
#include "linux/stress_report.h"
#include "linux/stress_storm.h"
#include "platform/object_name.h"
#include "platform/process.h"
#include "textutil/utf_convert.h"

int main(int argc, char** argv) {
  using namespace vostrel;
  static constexpr vostrel::cmdline::Option kOptions[] = {
      {"--only", 0, "PART", "one part: storm, cycles, driver or companion"},
      {"--storm-signals", 0, "N", "signals of the storm (default 100000)"},
      {"--storm-ms", 0, "MS", "the storm's length in milliseconds (default 1000)"},
      {"--cycles", 0, "N", "start/stop cycles of the notification thread (default 1000)"},
  };
  static constexpr vostrel::cmdline::Syntax kSyntax{
      .program = "vostrel-stress",
      .usage = "usage: vostrel-stress [OPTIONS]\nStress and fault runs of the tester.\n",
      .options = kOptions};
  vostrel::cmdline::Parsed parsed;
  if (const auto status = vostrel::cmdline::ParseCommandLine(argc, argv, kSyntax, parsed)) return *status;
  const std::string only = parsed.Value("--only").value_or("");
  unsigned long long numbers[] = {100000, 1000, 1000};
  const char* const names[] = {"--storm-signals", "--storm-ms", "--cycles"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const auto text = parsed.Value(names[i]);
    if (text && (!vostrel::cmdline::ParseCount(*text, numbers[i]) || numbers[i] > 100000000)) {
      return vostrel::cmdline::UsageError(kSyntax.program, vostrel::cmdline::CountError(names[i], *text));
    }
  }
  const auto storm_signals = static_cast<std::uint32_t>(numbers[0]);
  const auto storm_ms = static_cast<std::uint32_t>(numbers[1]);
  const int cycles = static_cast<int>(numbers[2]);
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
