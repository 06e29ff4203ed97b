/*
 * Builds the aligned result table: each row becomes six text cells, every column takes the width
 * of its widest cell or heading, and the heading, a dash rule and each row with its notes indented
 * under it go to standard output.
 */
#include "table.h"

#include <algorithm>
#include <cstdio>

namespace vostrel {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void PrintTable(const std::vector<ResultRow>& rows) {
  const std::vector<std::string> heading = {"figure", "measured", "baseline", "ratio", "target", "result"};
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size());
  for (const ResultRow& row : rows) {
    // A row with no baseline, or with a ratio of 0, shows "-" in that column instead of an empty
    // cell or "0.000x".
    cells.push_back({row.figure, row.value, row.baseline.empty() ? "-" : row.baseline,
                     row.ratio > 0 ? Fixed(row.ratio, 3) + "x" : "-", row.target, row.pass ? "pass" : "FAIL"});
  }
  std::vector<std::size_t> width(heading.size());
  for (std::size_t c = 0; c < heading.size(); ++c) {
    width[c] = heading[c].size();
    for (const auto& line : cells) width[c] = std::max(width[c], line[c].size());
  }
  const auto print_line = [&](const std::vector<std::string>& line) {
    for (std::size_t c = 0; c < line.size(); ++c) {
      std::printf(c == 0 ? "%-*s" : "  %-*s", static_cast<int>(width[c]), line[c].c_str());
    }
    std::printf("\n");
  };
  print_line(heading);
  std::size_t total = 0;
  for (std::size_t w : width) total += w + 2;
  // The rule spans the printed line, which is the column widths plus a two-space gap between
  // columns: widths 6 and 8 give 16 dashes.
  std::printf("%s\n", std::string(total - 2, '-').c_str());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    print_line(cells[r]);
    for (const std::string& note : rows[r].notes) std::printf("    %s\n", note.c_str());
  }
  std::fflush(stdout);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With an even count this is the upper middle value, not an average: {1, 2, 3, 4} gives 3.
  return values[values.size() / 2];
}

}  // namespace vostrel
