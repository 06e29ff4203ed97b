// vostrel-read: the headless view of the published login record, for scripts and machines without a
// display. It prints the text that the dialog shows in its report field.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "app/system_time.h"
#include "exchange/command_poster.h"
#include "exchange/notify_thread.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "sim/masked_document.h"
#include "sim/stop_signal.h"
#include "sim/terminal_text.h"
#include "textutil/utf_convert.h"

namespace {

// The process's exit statuses, the same numbers the usage text lists; 64 and 74 follow the
// sysexits convention for a usage error and an output error.
enum ExitStatus {
  kValid = 0,
  kInvalid = 1,
  kSegmentMissing = 2,
  kNothingPublished = 3,
  kNotAccessible = 4,
  kBusy = 5,
  kNoResources = 6,
  kUsage = 64,
  kOutputFailed = 74,
};

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: vostrel-read [--xml [--show-password]] [--watch [--timeout S]]\n"
      "Prints the published login record as the tester's dialog shows it (CR LF line ends).\n"
      "  --xml            print the published XML document instead, the password's content masked\n"
      "  --show-password  with --xml: print the password as it stands\n"
      "  --watch          print again after each update notice, with its UTC time, until interrupted\n"
      "  --timeout S      with --watch: stop after S seconds\n"
      "On a terminal, control characters in the record (other than tab, CR and LF) are shown as \\xNN.\n"
      "Exit status:\n"
      "  0   valid record\n"
      "  1   record invalid\n"
      "  2   segment missing (no driver)\n"
      "  3   nothing published\n"
      "  4   segment not accessible (another account's, open to others, or not a segment)\n"
      "  5   segment busy (locked by another process, or rewritten during every read)\n"
      "  6   out of resources or another system failure\n"
      "  64  usage error\n"
      "  74  standard output could not be written\n",
      out);
}

// Prints the message and then the whole usage to standard error, and gives 64 for main to return
// at once.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vostrel-read: %s\n", message.c_str());
  PrintUsage(stderr);
  return kUsage;
}

// Only a read that found a document looks at `valid`; kBusy and kKeptChanging both give 5, and the
// last return catches a value outside the enumerators, as the switch has no default.
int StatusOf(const PublishedDocument& read, bool valid) {
  switch (read.outcome) {
    case PublishedDocumentOutcome::kDocument: return valid ? kValid : kInvalid;
    case PublishedDocumentOutcome::kSegmentMissing: return kSegmentMissing;
    case PublishedDocumentOutcome::kNothingPublished: return kNothingPublished;
    case PublishedDocumentOutcome::kNotAccessible: return kNotAccessible;
    case PublishedDocumentOutcome::kBusy:
    case PublishedDocumentOutcome::kKeptChanging: return kBusy;
    case PublishedDocumentOutcome::kNoResources: return kNoResources;
  }
  return kNoResources;
}

// Standard output, shown visibly on a terminal, with its first failure remembered.
class Output {
 public:
  Output() : terminal_(isatty(STDOUT_FILENO) == 1) {}

  // Writes `utf8` and a line feed unless it ends with one.
  void Line(std::string_view utf8) {
    // Escapes only on a terminal; through a pipe or into a file the bytes go out unchanged.
    const std::string shown = terminal_ ? EscapeControlCharacters(utf8) : std::string(utf8);
    if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size()) Fail();
    // Escaping leaves the line feed as it is, so testing the unescaped text answers the same as
    // testing `shown`.
    if (!utf8.ends_with('\n') && std::fputc('\n', stdout) == EOF) Fail();
    // Flushing after each line lets a reader of a pipe see each --watch report at once, and finds
    // a write failure at the line that met it.
    if (std::fflush(stdout) != 0) Fail();
  }
  void Line(const std::u16string& text) { Line(WideToUtf8(text)); }

  bool failed() const { return failed_; }
  // The exit status once everything is written: `status`, or kOutputFailed with a message.
  int Finish(int status) {
    // A last flush catches what is still buffered, so a failure there still turns the status into
    // 74.
    if (std::fflush(stdout) != 0) Fail();
    if (!failed_) return status;
    std::fprintf(stderr, "vostrel-read: cannot write to standard output: %s\n", std::strerror(error_));
    return kOutputFailed;
  }

 private:
  void Fail() {
    // Keeps the errno of the first failure only; Finish prints that one.
    if (!failed_) error_ = errno;
    failed_ = true;
  }

  const bool terminal_;
  bool failed_ = false;
  int error_ = 0;
};

// Collects the notification thread's commands for the main thread.
class CommandQueue : public CommandPoster {
 public:
  // Every command wakes the waiter, but only kUserDataUpdatedCommand counts; for the others
  // WaitForUpdate's predicate stays false and it goes back to waiting.
  bool PostCommand(int command_id) override {
    std::lock_guard lock(mutex_);
    if (command_id == kUserDataUpdatedCommand) ++pending_;
    changed_.notify_one();
    return true;
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_one();
  }
  // Waits for an update; false when stopped or past the deadline.
  bool WaitForUpdate(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // With a predicate, wait_until returns false only when the deadline passed with neither a stop
    // nor an update.
    if (!changed_.wait_until(lock, deadline, [this] { return stopped_ || pending_ > 0; })) return false;
    if (stopped_) return false;
    // Several notices since the last print collapse into one reprint: three notices during one
    // report give a single further report.
    pending_ = 0;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int pending_ = 0;
  bool stopped_ = false;
};

// Reads once and prints the report; returns the read's status.
int PrintReport(ESharedMemory& segment, Output& out) {
  const PublishedDocument read = ReadPublishedDocument(segment);
  bool valid = false;
  out.Line(PublishedDataText(read, &valid));
  return StatusOf(read, valid);
}

int PrintXml(bool show_password, Output& out) {
  ESharedMemory segment;
  const PublishedDocument read = ReadPublishedDocument(segment);
  bool valid = false;
  // Built even when the document is printed, since only this call fills `valid`, which the status
  // needs.
  const std::u16string text = PublishedDataText(read, &valid);
  if (read.outcome == PublishedDocumentOutcome::kDocument) {
    // Masked unless --show-password; when no document was found, the report text is printed
    // instead, and the status tells which outcome.
    out.Line(show_password ? read.document : MaskPassword(read.document));
  } else {
    out.Line(text);
  }
  return StatusOf(read, valid);
}

// Prints a report, then another after each update, until a stop signal, the deadline or an output
// failure; returns the last report's status.
int Watch(std::chrono::steady_clock::time_point deadline, Output& out) {
  CommandQueue queue;
  // Made before the notification thread starts, so that thread inherits the blocked signals and
  // SIGINT, SIGTERM and SIGHUP reach only the StopSignal's thread, which stops the queue.
  StopSignal on_signal([&queue] { queue.Stop(); });
  auto thread = std::make_unique<VostrelN3NotiyThread>(&queue);
  thread->Start();

  ESharedMemory segment;
  int status = PrintReport(segment, out);
  // A failed output ends the watch at once, and Finish then turns the status into 74.
  while (!out.failed() && queue.WaitForUpdate(deadline)) {
    out.Line(u"Information updated: " + FormatSystemTime(CurrentSystemTime()));
    status = PrintReport(segment, out);
  }
  // Stops the notification thread while `queue`, its poster, is still alive; the StopSignal and
  // then the queue are destroyed after, at scope end.
  VostrelN3NotiyThread::StopAndDelete(thread);
  return status;
}

// Parses a number of seconds; a value too large for the clock means no deadline at all.
bool ParseDeadline(std::string_view value, std::chrono::steady_clock::time_point& deadline) {
  unsigned long long seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // Rejects empty text and any stray character (from_chars takes no sign or space for an unsigned
  // type, so "-1" and " 5" fail), but lets a number too large for unsigned long long through as
  // out of range.
  if (end != value.data() + value.size() || value.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    return false;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  // Whole seconds left before the clock's largest time point; comparing with it keeps now +
  // seconds from overflowing, e.g. "0" makes the deadline now, so the watch ends after its first
  // report unless an update is already pending.
  const auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
  deadline = ec == std::errc::result_out_of_range || seconds >= static_cast<unsigned long long>(room)
                 ? Clock::time_point::max()
                 : now + std::chrono::seconds(seconds);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool xml = false;
  bool show_password = false;
  bool watch = false;
  bool has_timeout = false;
  // Without --timeout the deadline stays at the clock's maximum, so --watch waits without end.
  auto deadline = std::chrono::steady_clock::time_point::max();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--xml") {
      xml = true;
    } else if (arg == "--show-password") {
      show_password = true;
    } else if (arg == "--watch") {
      watch = true;
    } else if (arg == "--timeout") {
      if (++i >= argc) return UsageError("--timeout needs a number of seconds");
      if (!ParseDeadline(argv[i], deadline)) {
        return UsageError("--timeout needs a number of seconds, got '" + std::string(argv[i]) + "'");
      }
      has_timeout = true;
    } else if (arg.starts_with("-")) {
      return UsageError("unknown option '" + std::string(arg) + "'");
    } else {
      return UsageError("unexpected argument '" + std::string(arg) + "'");
    }
  }
  // Checked after all arguments, so the order of the options does not matter.
  if (xml && watch) return UsageError("--xml and --watch exclude each other");
  if (has_timeout && !watch) return UsageError("--timeout needs --watch");
  if (show_password && !xml) return UsageError("--show-password needs --xml");

  Output out;
  // Every mode returns through Finish, so a write failure replaces the mode's status with 74.
  if (xml) return out.Finish(PrintXml(show_password, out));
  if (watch) return out.Finish(Watch(deadline, out));
  ESharedMemory segment;
  return out.Finish(PrintReport(segment, out));
}
