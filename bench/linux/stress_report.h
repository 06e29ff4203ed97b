#pragma once
// How the stress runs report: one line per finding, with whether it is what the tool promises.

#include <string>

namespace vostrel {

class StressReport {
 public:
  // Prints "  <what>: <value>" and, when `expectation` is given, "  (expected <expectation>: ok|FAILED)".
  void Line(const std::string& what, const std::string& value, const std::string& expectation = {}, bool ok = true);
  void Heading(const std::string& title);
  bool AllOk() const { return all_ok_; }

 private:
  bool all_ok_ = true;
};

}  // namespace vostrel
