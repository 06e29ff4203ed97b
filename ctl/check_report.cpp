// The report of the checks in the three forms a person or a CI reads: a table, one JSON object, JUnit XML.
#include <cmath>
#include <cstdio>

#include "ctl/check.h"

#include <nlohmann/json.hpp>

namespace vostrel {

namespace {

// Tally of verdicts that all three report forms share, so the table's last line, the JSON summary
// and the JUnit suite attributes always agree.
struct Counts {
  std::size_t pass = 0;
  std::size_t fail = 0;
  std::size_t warn = 0;
  std::size_t skip = 0;
};

// One pass over the results in which each verdict raises exactly one counter, so the four counts
// always add up to results.size().
Counts Count(std::span<const CheckResult> results) {
  Counts counts;
  for (const CheckResult& result : results) {
    switch (result.verdict) {
      case Verdict::kPass:
        ++counts.pass;
        break;
      case Verdict::kFail:
        ++counts.fail;
        break;
      case Verdict::kWarn:
        ++counts.warn;
        break;
      case Verdict::kSkip:
        ++counts.skip;
        break;
    }
  }
  return counts;
}

// Text for an XML attribute or element: markup and quotes escaped, control characters other than tab
// turned into spaces (XML 1.0 cannot carry them at all).
std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // The cast makes the comparison unsigned, so bytes 0x80 and above (the parts of UTF-8
        // characters) stay above 0x20 and pass through unchanged; a newline (0x0A) becomes a
        // space, which keeps multi-line evidence inside one attribute.
        out += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? ' ' : c;
    }
  }
  return out;
}

}  // namespace

std::string CheckTable(std::span<const CheckResult> results) {
  std::string table;
  // Only the id and verdict columns go through this buffer; the evidence is appended afterwards,
  // so its length is not limited by the 64 bytes.
  char line[64];
  for (const CheckResult& result : results) {
    // The precision is each string_view's size, because a string_view need not end in NUL; the
    // widths pad the id to 26 columns and the verdict to 4, e.g. "segment-present", 11 spaces,
    // "pass", a space.
    std::snprintf(line, sizeof line, "%-26.*s %-4.*s ", static_cast<int>(result.id.size()), result.id.data(),
                  static_cast<int>(VerdictName(result.verdict).size()), VerdictName(result.verdict).data());
    table.append(line).append(result.evidence).append("\n");
  }
  const Counts counts = Count(results);
  table += std::to_string(counts.pass) + " passed, " + std::to_string(counts.fail) + " failed, " +
           std::to_string(counts.warn) + " warned, " + std::to_string(counts.skip) + " skipped\n";
  return table;
}

// ordered_json keeps keys in insertion order, so each check reads id, verdict, evidence, then
// figures, and "checks" comes before "summary".
nlohmann::ordered_json CheckJson(std::span<const CheckResult> results) {
  nlohmann::ordered_json checks = nlohmann::ordered_json::array();
  for (const CheckResult& result : results) {
    nlohmann::ordered_json check = {
        {"id", result.id}, {"verdict", VerdictName(result.verdict)}, {"evidence", result.evidence}};
    for (const auto& [name, value] : result.figures) {
      // Times in milliseconds with their fraction; counts as whole numbers.
      if (name.ends_with("_ms")) {
        check["figures"][name] = value;
      } else {
        // A count such as "rounds" 20.0 is written as 20, while "total_ms" 12.347 keeps its
        // fraction; "figures" appears only on checks that report some.
        check["figures"][name] = std::llround(value);
      }
    }
    checks.push_back(std::move(check));
  }
  const Counts counts = Count(results);
  return {{"checks", std::move(checks)},
          {"summary", {{"pass", counts.pass}, {"fail", counts.fail}, {"warn", counts.warn}, {"skip", counts.skip}}}};
}

std::string CheckJunit(std::span<const CheckResult> results, double seconds) {
  const Counts counts = Count(results);
  char time[32];
  // Seconds with three decimals, e.g. 1.5 becomes "1.500".
  std::snprintf(time, sizeof time, "%.3f", seconds);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites>\n";
  // tests counts every result, skipped ones included; errors is always 0, and warnings are counted
  // nowhere but as passing cases.
  xml += "  <testsuite name=\"vostrelctl check\" tests=\"" + std::to_string(results.size()) + "\" failures=\"" +
         std::to_string(counts.fail) + "\" errors=\"0\" skipped=\"" + std::to_string(counts.skip) + "\" time=\"" +
         time + "\">\n";
  for (const CheckResult& result : results) {
    const std::string message = XmlText(result.evidence);
    xml.append("    <testcase classname=\"vostrelctl.check\" name=\"").append(XmlText(result.id)).append("\">");
    switch (result.verdict) {
      case Verdict::kPass:
        xml.append("<system-out>").append(message).append("</system-out>");
        break;
      case Verdict::kWarn:
        // JUnit has no warning: the case passes and says why it warned.
        xml.append("<system-out>warning: ").append(message).append("</system-out>");
        break;
      case Verdict::kFail:
        // The escaped evidence serves both as the failure's message attribute and as its body
        // text.
        xml.append("<failure message=\"").append(message).append("\" type=\"fail\">").append(message);
        xml.append("</failure>");
        break;
      case Verdict::kSkip:
        xml.append("<skipped message=\"").append(message).append("\"/>");
        break;
    }
    xml.append("</testcase>\n");
  }
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

}  // namespace vostrel
