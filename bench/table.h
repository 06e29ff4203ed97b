#pragma once
// The result table of a measurement run: figure, baseline, ratio, target and whether it is met.

#include <string>
#include <vector>

namespace vostrel {

struct ResultRow {
  std::string figure;    // what is measured
  std::string value;     // the figure, with its unit
  std::string baseline;  // what it is compared with, with its unit; empty when there is no baseline
  double ratio = 0;      // value / baseline; 0 when there is none
  std::string target;    // e.g. "<= 1.30x" or "<= 1 ms"
  bool pass = false;
  std::vector<std::string> notes;  // indented lines under the row: breakdowns, conditions
};

// Prints the rows as an aligned table on standard output.
void PrintTable(const std::vector<ResultRow>& rows);

// The median of `values`; 0 for none.
double Median(std::vector<double> values);

// Formats a number with `decimals` decimals.
std::string Fixed(double value, int decimals);

}  // namespace vostrel
