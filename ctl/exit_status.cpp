#include "ctl/exit_status.h"

ExitStatus StatusOfRead(const PublishedDocument& read, bool valid) {
  switch (read.outcome) {
    case PublishedDocumentOutcome::kDocument: return valid ? ExitStatus::kSuccess : ExitStatus::kInvalidRecord;
    case PublishedDocumentOutcome::kSegmentMissing: return ExitStatus::kSegmentMissing;
    case PublishedDocumentOutcome::kNothingPublished: return ExitStatus::kNothingPublished;
    case PublishedDocumentOutcome::kNotAccessible: return ExitStatus::kNotAccessible;
    case PublishedDocumentOutcome::kBusy:
    case PublishedDocumentOutcome::kKeptChanging: return ExitStatus::kBusy;
    case PublishedDocumentOutcome::kNoResources: return ExitStatus::kNoResources;
  }
  return ExitStatus::kNoResources;
}

const char* const kExitStatusHelp =
    "Exit status:\n"
    "  0   success: a valid record; the command did what was asked\n"
    "  1   the published record is invalid\n"
    "  2   segment missing (no driver)\n"
    "  3   nothing published\n"
    "  4   segment not accessible (another account's, open to others, or not a segment)\n"
    "  5   segment busy (locked by another process, or rewritten during every read)\n"
    "  6   out of resources or another system failure\n"
    "  7   timed out (no answer, condition not met)\n"
    "  8   the other side is not there (no one created the event, the companion does not run)\n"
    "  64  usage error\n"
    "  74  standard output could not be written\n";
