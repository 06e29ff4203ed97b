// vostrel-measure-startup (Windows): the tester's start until its report is first shown, and the peak
// working set of that start, next to a plain Win32 dialog of the same size with the same kinds of controls
// and text (target 1.1x; an empty dialog for information), side by side in one run, with the simulated
// driver and companion running (scripts/bench.sh --windows runs it under Wine).
//   vostrel-measure-startup [--quick | --smoke] [--runs N]
// Prints the table; the exit status is 0 when both targets are met, 1 when one is missed, 2 when a
// measurement could not be made. --smoke makes one start of each to see that the measurement runs, as the
// test suite does, and judges no target.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command_line.h"
#include "platform/object_name.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "startup_cost.h"
#include "table.h"
#include "textutil/utf_convert.h"

namespace {

// The tester's start and peak working set, at most this many times the plain dialog's.
constexpr double kStartTargetRatio = 1.1;

}  // namespace

int main(int argc, char** argv) {
  using namespace vostrel;
  static constexpr vostrel::cmdline::Option kOptions[] = {
      {"--quick", 0, "", "3 starts of each instead of 9"},
      {"--smoke", 0, "", "one start of each, no target judged"},
      {"--runs", 0, "N", "starts of each"},
  };
  static constexpr vostrel::cmdline::Syntax kSyntax{
      .program = "vostrel-measure-startup",
      .usage = "usage: vostrel-measure-startup [OPTIONS]\nThe tester's start next to a plain Win32 dialog.\n",
      .options = kOptions};
  vostrel::cmdline::Parsed parsed;
  if (const auto status = vostrel::cmdline::ParseCommandLine(argc, argv, kSyntax, parsed)) return *status;
  const bool judge = !parsed.Has("--smoke");
  unsigned long long count = parsed.Has("--smoke") ? 1 : parsed.Has("--quick") ? 3 : 9;
  if (const auto text = parsed.Value("--runs"); text && (!vostrel::cmdline::ParseCount(*text, count) || count > 1000)) {
    return vostrel::cmdline::UsageError(kSyntax.program, vostrel::cmdline::CountError("--runs", *text));
  }
  const int runs = static_cast<int>(count);
  // Objects of our own, apart from a driver that may be running; the programs started inherit the prefix.
  const std::string prefix = "measure" + std::to_string(platform::CurrentProcessId());
  platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix.c_str());
  const std::string bin = WideToUtf8(platform::ExecutableDirectory());

  std::fprintf(stderr, "measuring: start-up and peak memory (%d starts each)\n", runs);
  std::vector<ResultRow> rows;
  int width = 0;
  int height = 0;
  const bool measured = MeasureStartup(bin, runs, "Win32", kStartTargetRatio, rows, width, height);
  PrintTable(rows);
  if (!measured) {
    std::printf("the measurement could not be made (see the messages above)\n");
    return 2;
  }
  for (const ResultRow& row : rows) {
    if (!row.pass && judge) return 1;
  }
  return 0;
}
