/*
 * Prints stress findings to standard output, flushing after each line so progress shows at once,
 * and keeps whether any line failed.
 */
#include "stress_report.h"

#include <cstdio>

namespace vostrel {

void StressReport::Heading(const std::string& title) {
  std::printf("%s\n", title.c_str());
  std::fflush(stdout);
}

void StressReport::Line(const std::string& what, const std::string& value, const std::string& expectation, bool ok) {
  if (expectation.empty()) {
    std::printf("  %-46s %s\n", what.c_str(), value.c_str());
  } else {
    std::printf("  %-46s %s  (expected %s: %s)\n", what.c_str(), value.c_str(), expectation.c_str(),
                ok ? "ok" : "FAILED");
  }
  std::fflush(stdout);
  // Once false it stays false.
  all_ok_ = all_ok_ && ok;
}

}  // namespace vostrel
