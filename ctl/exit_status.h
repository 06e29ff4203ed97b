#pragma once
// The exit statuses of vostrelctl and vostrel-read, one per outcome, for scripts.

#include "exchange/published_document.h"

enum class ExitStatus : int {
  kSuccess = 0,             // valid record; the command did what it was asked
  kInvalidRecord = 1,       // a record was published but is not a valid one
  kSegmentMissing = 2,      // no segment: no driver
  kNothingPublished = 3,    // the segment exists but holds no record
  kNotAccessible = 4,       // the name is taken by another account's object, or by one of another kind
  kBusy = 5,                // locked by another process, or rewritten during every read
  kNoResources = 6,         // out of memory, descriptors or shared-memory space; other system failures
  kTimedOut = 7,            // no answer, or the condition was not met, within the time-out
  kNotThere = 8,            // the other side is not there: no one created the event, no companion runs
  kUsage = 64,
  kOutputFailed = 74,       // standard output could not be written
};

// The process's exit code for `status`.
constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

// The status of a read: for a document, whether its record is valid.
ExitStatus StatusOfRead(const PublishedDocument& read, bool valid);

// The statuses and their meanings, for --help.
extern const char* const kExitStatusHelp;
