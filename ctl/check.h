#pragma once
// vostrelctl check: what a driver and its companion must do for the tester to work with them, as a table of
// small checks. Each check looks at the running driver and companion and gives one verdict with one line of
// evidence. Checks never change what the driver publishes and never make an object that was not there.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ctl/wait_conditions.h"
#include "loginparams/login_params.h"
#include "platform/error.h"

// Declarations only: most checks never touch JSON, and the whole library costs each unit seconds to compile.
#include <nlohmann/json_fwd.hpp>

namespace vostrel {

enum class Verdict { kPass, kFail, kWarn, kSkip };

// "pass", "fail", "warn", "skip".
std::string_view VerdictName(Verdict verdict);

struct CheckResult {
  std::string_view id;
  Verdict verdict = Verdict::kSkip;
  std::string evidence;
  // Measured values by name (the round trip's median and slowest, counts), for --json; empty when none.
  std::vector<std::pair<std::string_view, double>> figures;
};

struct CheckOptions {
  std::vector<FieldCondition> expect;
  unsigned rounds = 20;
  std::chrono::milliseconds timeout{5000};
  bool shutdown = false;
};

// What the segment held when the checks looked, taken once and shared by the checks of the segment and the
// document.
struct SegmentLook {
  platform::Error error = platform::Error::kNone;  // of the open; kNone when it was opened
  std::string object;                              // what stands under the name, when it could not be used
  std::size_t size = 0;                            // the segment's real size
  std::string bytes;                               // a settled copy of the whole segment (two copies agreed)
  bool settled = false;                            // false: it kept changing during every pair of copies
  // The text the reader takes: the bytes up to the first NUL, at most kUserDataSegmentSize of them.
  std::string_view text() const;
  bool has_nul() const;  // a NUL within the first kUserDataSegmentSize bytes
};

// Two copies of the segment's text taken one after the other right after a notice.
struct NoticeCopies {
  std::string first;
  std::string second;
};

// Everything the checks share: the options, what was seen, the results so far.
struct CheckContext {
  CheckOptions options;
  std::optional<SegmentLook> segment;
  VostrelLoginParams record;
  std::vector<NoticeCopies> notice_copies;  // one per answered request
  int companion_pid = 0;                    // the companion in the console session; 0: none
  std::vector<CheckResult> results;

  // The segment as seen once; later calls return the same look.
  const SegmentLook& Segment();
  // The verdict of an earlier check; none when it has not run.
  std::optional<Verdict> VerdictOf(std::string_view id) const;
};

// One row of the table: a stable identifier, what the check relies on, the checks it needs to have passed
// (or warned), and the function that judges.
struct Check {
  std::string_view id;
  std::string_view relies_on;             // one line, for --list and the documents
  std::array<std::string_view, 2> needs;  // empty ones are none
  CheckResult (*run)(CheckContext&);
};

std::span<const Check> Checks();

// Runs every check in table order. A check whose needs did not pass is skipped, naming the first of them.
void RunChecks(CheckContext& context);

// The checks of each part of the contract, in their own files.
CheckResult CheckSegmentPresent(CheckContext& context);
CheckResult CheckSegmentAccess(CheckContext& context);
CheckResult CheckSegmentSize(CheckContext& context);
CheckResult CheckDocumentFirstByte(CheckContext& context);
CheckResult CheckDocumentTerminated(CheckContext& context);
CheckResult CheckDocumentUtf8(CheckContext& context);
CheckResult CheckDocumentPlain(CheckContext& context);
CheckResult CheckDocumentWellFormed(CheckContext& context);
CheckResult CheckDocumentRoot(CheckContext& context);
CheckResult CheckRecordValid(CheckContext& context);
CheckResult CheckRecordEnumerations(CheckContext& context);
CheckResult CheckRecordPort(CheckContext& context);
CheckResult CheckRecordElements(CheckContext& context);
CheckResult CheckRecordExpected(CheckContext& context);
CheckResult CheckNoticeEventPresent(CheckContext& context);
CheckResult CheckNoticeEventReset(CheckContext& context);
CheckResult CheckRequestEventPresent(CheckContext& context);
CheckResult CheckAuthFailedEventPresent(CheckContext& context);
CheckResult CheckShutdownEventPresent(CheckContext& context);
CheckResult CheckRequestsAnswered(CheckContext& context);
CheckResult CheckRequestsComplete(CheckContext& context);
CheckResult CheckCompanionRunning(CheckContext& context);
CheckResult CheckCompanionFolder(CheckContext& context);
CheckResult CheckCompanionShutdown(CheckContext& context);

// Helpers for the checks' evidence.
CheckResult Pass(std::string evidence);
CheckResult Fail(std::string evidence);
CheckResult Warn(std::string evidence);
CheckResult Skip(std::string evidence);
// A byte as evidence: "'<' (0x3C)", "0x00".
std::string ByteText(unsigned char byte);

// True when `text` parses as XML as the record's reader parses it; otherwise `error` tells where not.
bool IsWellFormedXml(std::string_view text, std::string& error);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF); otherwise
// `offset` is where the first bad sequence starts.
bool IsValidUtf8(std::string_view text, std::size_t& offset);

// True when `text` has the shape of a passphrase-protected document: a cipher marker ("$", "#", the section
// sign and a digit) or none, then hexadecimal digits only.
bool LooksEncrypted(std::string_view text);

// The report of the checks: a table, one JSON object, JUnit XML.
std::string CheckTable(std::span<const CheckResult> results);
nlohmann::ordered_json CheckJson(std::span<const CheckResult> results);
std::string CheckJunit(std::span<const CheckResult> results, double seconds);

}  // namespace vostrel
