/*
 * Turns the outcome of a read of the published record into the process's exit status, and keeps
 * the one table of exit statuses with their meanings. ExitStatusHelp builds the "Exit status:"
 * help text from that table, leaving out the rows not meant for the vostrel_read form and adding
 * each row's extra text for vostrelctl only.
 */
#include "ctl/exit_status.h"

namespace vostrel {

ExitStatus StatusOfRead(const PublishedDocument& read, bool valid) {
  switch (read.outcome) {
    case PublishedDocumentOutcome::kDocument:
      // A document gives 0 only when its record is valid, otherwise kInvalidRecord; kBusy and
      // kKeptChanging both give kBusy.
      return valid ? ExitStatus::kSuccess : ExitStatus::kInvalidRecord;
    case PublishedDocumentOutcome::kSegmentMissing:
      return ExitStatus::kSegmentMissing;
    case PublishedDocumentOutcome::kNothingPublished:
      return ExitStatus::kNothingPublished;
    case PublishedDocumentOutcome::kNotAccessible:
      return ExitStatus::kNotAccessible;
    case PublishedDocumentOutcome::kBusy:
    case PublishedDocumentOutcome::kKeptChanging:
      return ExitStatus::kBusy;
    case PublishedDocumentOutcome::kNoResources:
      return ExitStatus::kNoResources;
  }
  // Reached only for a value outside the listed outcomes, which then counts as a system failure.
  return ExitStatus::kNoResources;
}

std::span<const ExitStatusRow> ExitStatusTable() {
  // Row order is help order; a row holds the status, its meaning, whether the vostrel_read help
  // shows it, and an optional suffix, such as kInvalidRecord's "; check: a check failed", shown
  // only in vostrelctl's help.
  static constexpr ExitStatusRow kTable[] = {
      {ExitStatus::kSuccess, "success: a valid record; the command did what was asked", true},
      {ExitStatus::kInvalidRecord, "the published record is invalid", true, "; check: a check failed"},
      {ExitStatus::kSegmentMissing, "segment missing (no driver)", true},
      {ExitStatus::kNothingPublished, "nothing published", true},
      {ExitStatus::kNotAccessible, "segment not accessible (another account's, open to others, or not a segment)",
       true},
      {ExitStatus::kBusy, "segment busy (locked by another process, or rewritten during every read)", true},
      {ExitStatus::kNoResources, "out of resources or another system failure", true},
      {ExitStatus::kTimedOut, "timed out (no answer, condition not met)", false},
      {ExitStatus::kNotThere, "the other side is not there (no one created the event, the companion does not run)",
       false},
      {ExitStatus::kUsage, "usage error", true},
      {ExitStatus::kOutputFailed, "standard output could not be written", true},
  };
  return kTable;
}

std::string ExitStatusHelp(bool vostrel_read) {
  std::string text = "Exit status:\n";
  for (const ExitStatusRow& row : ExitStatusTable()) {
    if (vostrel_read && !row.vostrel_read) continue;
    // The code is padded to four columns: "7" is followed by three spaces and "10" by two, so the
    // meanings line up.
    std::string code = std::to_string(ExitCode(row.status));
    text += "  " + code + std::string(4 - code.size(), ' ') + std::string(row.meaning) +
            std::string(vostrel_read ? std::string_view() : row.vostrelctl_also) + "\n";
  }
  return text;
}

}  // namespace vostrel
