// The table of checks and the order they run in: the segment, the document in it, the record, the events,
// the requests, the companion.
#include <algorithm>
#include <cstdio>

#include "ctl/check.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// RunChecks walks this array from front to back and looks a need up only among results already
// recorded, so each entry must come after every check it names; a need naming a later id finds no
// verdict and skips the check. Entries with no needs always run.
constexpr Check kChecks[] = {
    {"segment-present", "the driver's segment exists while the driver is loaded", {}, CheckSegmentPresent},
    {"segment-access",
     "this account may open the segment, and no other account may",
     {"segment-present"},
     CheckSegmentAccess},
    {"segment-size", "the segment is 4000 bytes long", {"segment-access"}, CheckSegmentSize},
    {"document-first-byte", "published data starts with '<' at byte 0", {"segment-access"}, CheckDocumentFirstByte},
    {"document-terminated",
     "a NUL ends the document within the 4000 bytes",
     {"document-first-byte"},
     CheckDocumentTerminated},
    {"document-utf8", "the document is valid UTF-8", {"document-first-byte"}, CheckDocumentUtf8},
    {"document-plain", "the document is plain XML, not passphrase-protected", {"segment-access"}, CheckDocumentPlain},
    {"document-well-formed", "the document is well-formed XML", {"document-first-byte"}, CheckDocumentWellFormed},
    {"document-root",
     "its root is VostrelLoginParams with Version \"1.0\"",
     {"document-well-formed"},
     CheckDocumentRoot},
    {"record-valid",
     "the reader takes a valid record from it (\"Data is valid\")",
     {"document-root"},
     CheckRecordValid},
    {"record-enumerations", "every value-set field holds a known value", {"record-valid"}, CheckRecordEnumerations},
    {"record-port", "ServerPort is within 1-65535", {"record-valid"}, CheckRecordPort},
    {"record-elements",
     "every element is one the record knows (others: a warning)",
     {"record-valid"},
     CheckRecordElements},
    {"record-expected", "the record holds what --expect names", {"record-valid"}, CheckRecordExpected},
    {"notice-event-present", "\"Tapix4GetUserData\" exists", {}, CheckNoticeEventPresent},
    {"notice-event-reset",
     "\"Tapix4GetUserData\" is a manual-reset event (automatic: a warning)",
     {"notice-event-present"},
     CheckNoticeEventReset},
    {"request-event-present", "\"Tapix4SetUserData\" exists", {}, CheckRequestEventPresent},
    {"auth-failed-event-present", "\"Tapix4AuthFailed\" exists", {}, CheckAuthFailedEventPresent},
    {"shutdown-event-present",
     "\"TapixShutDownNotifyForInstallUninstall\" exists while the companion runs",
     {},
     CheckShutdownEventPresent},
    {"requests-answered",
     "every request is answered by a notice within --timeout",
     {"notice-event-present", "request-event-present"},
     CheckRequestsAnswered},
    {"requests-complete",
     "the document is complete when the notice comes",
     {"requests-answered", "document-first-byte"},
     CheckRequestsComplete},
    {"companion-running", "vostreln3.exe runs in the console session", {}, CheckCompanionRunning},
    {"companion-folder",
     "on Windows, vostreln3.exe runs from the 32-bit system folder",
     {"companion-running"},
     CheckCompanionFolder},
    {"companion-shutdown",
     "with --shutdown: the shutdown event ends the companion within --timeout",
     {"companion-running", "shutdown-event-present"},
     CheckCompanionShutdown},
};

}  // namespace

std::string_view VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "pass";
    case Verdict::kFail:
      return "fail";
    case Verdict::kWarn:
      return "warn";
    case Verdict::kSkip:
      return "skip";
  }
  // Reached only for a value outside the four enumerators.
  return "skip";
}

std::span<const Check> Checks() { return kChecks; }

// Linear search that returns the first result with this id; nullopt when no check of that id has
// run yet.
std::optional<Verdict> CheckContext::VerdictOf(std::string_view id) const {
  for (const CheckResult& result : results) {
    if (result.id == id) return result.verdict;
  }
  return std::nullopt;
}

// Appends exactly one result per table entry to context.results, in table order, whether the check
// ran or was skipped.
void RunChecks(CheckContext& context) {
  for (const Check& check : kChecks) {
    CheckResult result;
    // A need is met only by pass or warn; fail, skip or not having run yet all block the check,
    // while empty entries in needs are ignored.
    const auto unmet = std::ranges::find_if(check.needs, [&context](std::string_view need) {
      if (need.empty()) return false;
      const std::optional<Verdict> verdict = context.VerdictOf(need);
      return !verdict || (*verdict != Verdict::kPass && *verdict != Verdict::kWarn);
    });
    if (unmet != check.needs.end()) {
      std::string evidence = "needs ";
      // Only the first unmet need is named, e.g. "needs record-valid, which did not pass". Skips
      // cascade: record-valid skipped makes record-port skip too.
      evidence.append(*unmet).append(", which did not pass");
      result = Skip(std::move(evidence));
    } else {
      result = check.run(context);
    }
    // The id is set here from the table, over anything the check function put there, so the check
    // functions need not fill it.
    result.id = check.id;
    // Evidence quotes the driver's bytes: whatever they were, the report stays valid UTF-8.
    result.evidence = WideToUtf8(Utf8ToWide(result.evidence));
    context.results.push_back(std::move(result));
  }
}

namespace {

CheckResult Result(Verdict verdict, std::string evidence) {
  CheckResult result;
  result.verdict = verdict;
  result.evidence = std::move(evidence);
  return result;
}

}  // namespace

CheckResult Pass(std::string evidence) { return Result(Verdict::kPass, std::move(evidence)); }
CheckResult Fail(std::string evidence) { return Result(Verdict::kFail, std::move(evidence)); }
CheckResult Warn(std::string evidence) { return Result(Verdict::kWarn, std::move(evidence)); }
CheckResult Skip(std::string evidence) { return Result(Verdict::kSkip, std::move(evidence)); }

// Printable ASCII shows the character with its hex, e.g. 'A' gives "'A' (0x41)"; any other byte
// shows hex only, e.g. 0 gives "0x00". The longest output, 10 characters, fits the 16-byte buffer.
std::string ByteText(unsigned char byte) {
  char text[16];
  if (byte >= 0x20 && byte < 0x7F) {
    std::snprintf(text, sizeof text, "'%c' (0x%02X)", byte, byte);
  } else {
    std::snprintf(text, sizeof text, "0x%02X", byte);
  }
  return text;
}

}  // namespace vostrel
