// vostrel-measure-startup (Windows): the tester's start until its report is first shown, and the peak
// working set of that start, next to an empty Win32 dialog of the same size, side by side in one run, with
// the simulated driver and companion running (scripts/bench.sh --windows runs it under Wine).
//   vostrel-measure-startup [--quick | --smoke] [--runs N]
// Prints the table; the exit status is 0 when both targets are met, 1 when one is missed, 2 when a
// measurement could not be made. --smoke makes one start of each to see that the measurement runs, as the
// test suite does, and judges no target.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/object_name.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "startup_cost.h"
#include "table.h"
#include "textutil/utf_convert.h"

int main(int argc, char** argv) {
  int runs = 9;
  bool judge = true;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--quick") {
      runs = 3;
    } else if (flag == "--smoke") {
      runs = 1;
      judge = false;
    } else if (flag == "--runs" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      runs = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: vostrel-measure-startup [--quick | --smoke] [--runs N]\n");
      return 64;
    }
  }
  // Objects of our own, apart from a driver that may be running; the programs started inherit the prefix.
  const std::string prefix = "measure" + std::to_string(platform::CurrentProcessId());
  platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix.c_str());
  const std::string bin = WideToUtf8(platform::ExecutableDirectory());

  std::fprintf(stderr, "measuring: start-up and peak memory (%d starts each)\n", runs);
  std::vector<ResultRow> rows;
  int width = 0;
  int height = 0;
  const bool measured = MeasureStartup(bin, runs, "Win32", rows, width, height);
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
