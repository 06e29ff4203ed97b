// record: what the segment held over time and every notice, as JSON Lines, for a replay in the lab.
//
// The recorder observes without taking: it never resets "Tapix4GetUserData" and waits on it from a mark
// (platform::MarkEvent), so a notice counts whether or not the tester has reset the event before the
// recorder looks. While the event stays signalled (no one resets it), further signals cannot be told apart
// from the first; the segment is then read every few milliseconds, so no new document is missed.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/masked_document.h"
#include "ctl/record_json.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "exchange/recording.h"
#include "platform/current_account.h"
#include "platform/output_file.h"
#include "platform/stop_request.h"
#include "platform/wait.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr Option kRecordOptions[] = {
    {"--output", 'o', "FILE", "write the recording into FILE (created or emptied) instead of standard output"},
    {"--timeout", 't', "S", "stop after S seconds (or 500ms, 2s, 1min); default: until interrupted"},
    {"--with-password", 0, "", "keep the password in the documents; FILE is then readable by its owner only"},
};
constexpr CommandHelp kRecord = {
    "record",
    "usage: vostrelctl record [OPTIONS]\n"
    "Records every change of what the segment holds (each distinct document byte for byte; the segment\n"
    "missing, empty, back) and every \"Tapix4GetUserData\" notice, until interrupted or timed out, as JSON\n"
    "Lines: a header line (format, version, machine, account, tool), then one line per event with its time\n"
    "(UTC) and its offset since the start in microseconds. 'vostrel-driver-sim --replay' plays it back.\n",
    kRecordOptions,
    "The recorder takes no notice from the tester: it never resets the event. While the notice stays\n"
    "signalled because no one resets it, further signals cannot be told apart (documents still are: the\n"
    "segment is then read every 10 ms). Between notices the segment is read every 100 ms, so a segment that\n"
    "is gone for less than that can be missed. The password is masked unless --with-password is given.\n",
};

// Between notices, the segment is read this often: a driver that ends or empties the segment sends none.
constexpr auto kQuietReadInterval = std::chrono::milliseconds(100);
// While the notice stays signalled, the segment is read this often instead.
constexpr auto kSignalledReadInterval = std::chrono::milliseconds(10);

class Recorder {
 public:
  Recorder(std::FILE* file, bool with_password) : file_(file), with_password_(with_password) {}

  bool WriteHeader() {
    const platform::CurrentAccount account = platform::ReadCurrentAccount();
    RecordingHeader header;
    header.machine = WideToUtf8(account.computer_name);
    header.account = WideToUtf8(account.user_name);
    header.tool = "vostrelctl " VOSTREL_VERSION;
    header.started = UtcMicrosecondTime();
    header.with_password = with_password_;
    start_ = Clock::now();
    return Write(RecordingHeaderLine(header));
  }

  // Reads the segment and writes what changed. `notice`: the read follows a notice, which is written on
  // its own line when nothing changed. `signalled`: the notice stood signalled at the read, so a change
  // found came with a signal (one that a waiter could not tell from the one before).
  bool ReadAndWrite(bool notice, bool signalled = false) {
    RecordedEvent event;
    event.offset_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
    event.time = UtcMicrosecondTime();
    event.notice = notice || signalled;
    ESharedMemory segment;
    const PublishedDocument read = ReadPublishedDocument(segment);
    if (last_ && last_->outcome == read.outcome && last_->document == read.document) {
      if (!notice) return true;
      event.kind = RecordedEvent::Kind::kNotice;
      return Write(RecordedEventLine(event));
    }
    if (read.outcome == PublishedDocumentOutcome::kDocument) {
      event.kind = RecordedEvent::Kind::kDocument;
      event.document = with_password_ ? read.document : MaskPassword(read.document);
    } else {
      event.kind = RecordedEvent::Kind::kOutcome;
      event.outcome = OutcomeName(read.outcome);
    }
    last_ = read;
    return Write(RecordedEventLine(event));
  }

  bool WriteEnd(const char* reason) {
    RecordedEvent event;
    event.kind = RecordedEvent::Kind::kEnd;
    event.offset_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count();
    event.time = UtcMicrosecondTime();
    event.outcome = reason;
    return Write(RecordedEventLine(event));
  }

 private:
  // Each line is flushed: a recorder that is killed leaves whole lines, and a reader may follow the file.
  bool Write(const std::string& line) {
    return std::fputs(line.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
  }

  std::FILE* file_;
  bool with_password_;
  Clock::time_point start_;
  std::optional<PublishedDocument> last_;
};

}  // namespace

ExitStatus RunRecord(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kRecord, options, status) || RefuseWords(options, kRecord, status)) return status;
  Clock::time_point deadline;
  if (!TimeoutOption(options, kRecord, Clock::time_point::max(), deadline, status)) return status;
  const bool with_password = options.Has("--with-password");
  const auto path = options.Value("--output");
  if (with_password && !path) {
    return UsageError("--with-password needs --output FILE: the file is made readable by its owner only", kRecord);
  }

  Output out(kProgramName);
  platform::UniqueFile file;
  if (path) {
    std::string error;
    file = platform::OpenOutputFile(*path, with_password, error);
    if (!file) {
      out.Error("cannot write '" + *path + "': " + error);
      return ExitStatus::kOutputFailed;
    }
  }
  platform::Event stop = platform::Event::CreateUnnamed(platform::ResetMode::kManual, false);
  platform::StopRequest stop_request([&stop] { stop.Set(); });
  if (!ThreadsStarted(out, stop_request.IsValid() && stop.IsValid(), true)) return ExitStatus::kNoResources;
  platform::Error error = platform::Error::kNone;
  platform::Event notice = CreateNoticeEvent(&error);
  if (!notice.IsValid()) {
    out.Error("cannot open the event \"" + WideToUtf8(kGetUserDataEventName) + "\": " + platform::ErrorName(error) +
              "; reading the segment every 100 ms instead");
  }

  Recorder recorder(file ? file.get() : stdout, with_password);
  if (!recorder.WriteHeader()) return out.Finish(ExitStatus::kOutputFailed);
  // The mark is taken before each read that follows a notice: a signal during the read counts next time.
  platform::EventMark mark = platform::MarkEvent(notice);
  if (!recorder.ReadAndWrite(false)) return out.Finish(ExitStatus::kOutputFailed);
  const char* reason = "timed out";
  for (;;) {
    bool signalled = false;
    const bool still_signalled = notice.IsValid() && notice.PeekSignaled(signalled) && signalled;
    const Clock::time_point now = Clock::now();
    const auto interval = still_signalled ? kSignalledReadInterval : kQuietReadInterval;
    if (now >= deadline) break;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(interval, deadline - now));
    platform::WaitResult result;
    if (notice.IsValid() && !still_signalled) {
      platform::Event* const events[] = {&stop, &notice};
      const platform::EventMark marks[] = {{}, mark};
      result = platform::WaitAnySince(events, marks, wait);
    } else {
      result = platform::WaitAny({&stop}, wait);
    }
    if (result.status == platform::WaitStatus::kFailed) {
      out.Error("waiting for notices failed");
      return ExitStatus::kNoResources;
    }
    if (result.status == platform::WaitStatus::kSignaled && result.index == 0) {
      reason = "stopped";
      break;
    }
    const bool woke_by_notice = result.status == platform::WaitStatus::kSignaled;
    if (woke_by_notice) mark = platform::MarkEvent(notice);
    if (!recorder.ReadAndWrite(woke_by_notice, still_signalled)) return out.Finish(ExitStatus::kOutputFailed);
    // Once a signal that was left standing is reset, waiting goes on from that moment.
    if (!woke_by_notice && still_signalled && notice.PeekSignaled(signalled) && !signalled) {
      mark = platform::MarkEvent(notice);
    }
  }
  if (!recorder.WriteEnd(reason)) return out.Finish(ExitStatus::kOutputFailed);
  return out.Finish(ExitStatus::kSuccess);
}

}  // namespace vostrel
