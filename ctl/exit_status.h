#pragma once
// The exit statuses of vostrelctl and vostrel-read, one per outcome, for scripts.

#include <span>
#include <string>
#include <string_view>

#include "cmdline/options.h"
#include "exchange/published_document.h"

namespace vostrel {

enum class ExitStatus : int {
  kSuccess = 0,           // valid record; the command did what it was asked
  kInvalidRecord = 1,     // a record was published but is not a valid one
  kCheckFailed = 1,       // vostrelctl check: a check failed
  kSegmentMissing = 2,    // no segment: no driver
  kNothingPublished = 3,  // the segment exists but holds no record
  kNotAccessible = 4,     // the name is taken by another account's object, or by one of another kind
  kBusy = 5,              // locked by another process, or rewritten during every read
  kNoResources = 6,       // out of memory, descriptors or shared-memory space; other system failures
  kTimedOut = 7,          // no answer, or the condition was not met, within the time-out
  kNotThere = 8,          // the other side is not there: no one created the event, no companion runs
  kUsage = 64,
  kOutputFailed = 74,  // standard output could not be written
};

static_assert(static_cast<int>(ExitStatus::kUsage) == vostrel::cmdline::kUsageExitStatus);

// The process's exit code for `status`.
constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

// The status of a read: for a document, whether its record is valid.
ExitStatus StatusOfRead(const PublishedDocument& read, bool valid);

// The statuses and their meanings, written once: the help's table is made from it, and the manual pages are
// checked against it.
struct ExitStatusRow {
  ExitStatus status;
  std::string_view meaning;
  bool vostrel_read;  // vostrel-read can end with it too
  // What it also means for vostrelctl alone, after the meaning ("; check: a check failed"); may be empty.
  std::string_view vostrelctl_also = {};
};
std::span<const ExitStatusRow> ExitStatusTable();

// The help's table: "Exit status:" and a line per status ("  2   segment missing (no driver)"); with
// `vostrel_read`, the statuses vostrel-read ends with only.
std::string ExitStatusHelp(bool vostrel_read);

}  // namespace vostrel
