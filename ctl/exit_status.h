#pragma once
// The exit statuses of vostrelctl and vostrel-read, one per outcome, for scripts.

#include "exchange/published_document.h"

enum ExitStatus : int {
  kExitSuccess = 0,           // valid record; the command did what it was asked
  kExitInvalidRecord = 1,     // a record was published but is not a valid one
  kExitSegmentMissing = 2,    // no segment: no driver
  kExitNothingPublished = 3,  // the segment exists but holds no record
  kExitNotAccessible = 4,     // the name is taken by another account's object, or by one of another kind
  kExitBusy = 5,              // locked by another process, or rewritten during every read
  kExitNoResources = 6,       // out of memory, descriptors or shared-memory space; other system failures
  kExitTimedOut = 7,          // no answer, or the condition was not met, within the time-out
  kExitNotThere = 8,          // the other side is not there: no one created the event, no companion runs
  kExitUsage = 64,
  kExitOutputFailed = 74,     // standard output could not be written
};

// The status of a read: for a document, whether its record is valid.
ExitStatus StatusOfRead(const PublishedDocument& read, bool valid);

// The statuses and their meanings, for --help.
extern const char* const kExitStatusHelp;
