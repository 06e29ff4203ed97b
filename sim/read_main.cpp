// vostrel-read: the headless view of the published login record, for scripts and machines without a
// display. It prints the text that the dialog shows in its report field.
//
// Exit status: 0 valid record, 1 record invalid, 2 segment missing, 3 nothing published, 64 usage error.
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "app/system_time.h"
#include "exchange/command_poster.h"
#include "exchange/notify_thread.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "loginparams/login_params.h"
#include "sim/stop_signal.h"
#include "textutil/utf_convert.h"

namespace {

enum ExitStatus { kValid = 0, kInvalid = 1, kSegmentMissing = 2, kNothingPublished = 3, kUsage = 64 };

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: vostrel-read [--xml] [--watch [--timeout S]]\n"
      "Prints the published login record as the tester's dialog shows it (CR LF line ends).\n"
      "  --xml        print the published XML document as it stands instead\n"
      "  --watch      print again after each update notice, with its UTC time, until interrupted\n"
      "  --timeout S  with --watch: stop after S seconds\n"
      "Exit status: 0 valid record, 1 record invalid, 2 segment missing, 3 nothing published, 64 usage error.\n",
      out);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "vostrel-read: %s\n", message.c_str());
  PrintUsage(stderr);
  return kUsage;
}

// Status of a text that ReadPublishedData returned.
int StatusOf(const std::u16string& text) {
  if (text == kSegmentMissingText) return kSegmentMissing;
  if (text == kNothingPublishedText) return kNothingPublished;
  return text.starts_with(u"VostrelLoginParams\r\nData is valid\r\n") ? kValid : kInvalid;
}

// Copies the published document out of the segment as it stands: up to its first NUL, at most the
// segment's size. Waits for publication the same way the report does.
int ReadXml(std::string& document) {
  if (!ESharedMemory::Exists(kUserDataSegmentName, true)) return kSegmentMissing;
  ESharedMemory segment;
  segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true);
  std::string copy(kUserDataSegmentSize, '\0');
  for (int attempt = 0; attempt < kPublishedDataTries; ++attempt) {
    if (segment.Read(copy.data(), kUserDataSegmentSize) && copy[0] == '<') {
      copy.resize(copy.find('\0') == std::string::npos ? copy.size() : copy.find('\0'));
      document = copy;
      VostrelLoginParams record;
      return record.FromXml(document.c_str(), "") ? kValid : kInvalid;
    }
    std::this_thread::sleep_for(kPublishedDataPause);
  }
  return kNothingPublished;
}

// Collects the notification thread's commands for the main thread.
class CommandQueue : public CommandPoster {
 public:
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
    if (!changed_.wait_until(lock, deadline, [this] { return stopped_ || pending_ > 0; })) return false;
    if (stopped_) return false;
    pending_ = 0;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int pending_ = 0;
  bool stopped_ = false;
};

void PrintText(const std::u16string& text) {
  const std::string utf8 = WideToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  if (!text.ends_with(u"\n")) std::fputs("\n", stdout);
  std::fflush(stdout);
}

int Watch(std::chrono::steady_clock::time_point deadline) {
  CommandQueue queue;
  StopSignal on_signal([&queue] { queue.Stop(); });
  auto thread = std::make_unique<VostrelN3NotiyThread>(&queue);
  thread->Start();

  ESharedMemory segment;
  std::u16string text = ReadPublishedData(segment);
  PrintText(text);
  while (queue.WaitForUpdate(deadline)) {
    text = ReadPublishedData(segment);
    PrintText(u"Information updated: " + FormatSystemTime(CurrentSystemTime()));
    PrintText(text);
  }
  VostrelN3NotiyThread::StopAndDelete(thread);
  return StatusOf(text);
}

}  // namespace

int main(int argc, char** argv) {
  bool xml = false;
  bool watch = false;
  long long timeout_s = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--xml") {
      xml = true;
    } else if (arg == "--watch") {
      watch = true;
    } else if (arg == "--timeout") {
      if (++i >= argc) return UsageError("--timeout needs a number of seconds");
      const std::string_view value = argv[i];
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), timeout_s);
      if (ec != std::errc() || end != value.data() + value.size() || timeout_s < 0) {
        return UsageError("--timeout needs a number of seconds, got '" + std::string(value) + "'");
      }
    } else {
      return UsageError("unknown argument '" + std::string(arg) + "'");
    }
  }
  if (xml && watch) return UsageError("--xml and --watch exclude each other");
  if (timeout_s >= 0 && !watch) return UsageError("--timeout needs --watch");

  if (xml) {
    std::string document;
    const int status = ReadXml(document);
    if (status == kSegmentMissing) {
      PrintText(std::u16string(kSegmentMissingText));
    } else if (status == kNothingPublished) {
      PrintText(std::u16string(kNothingPublishedText));
    } else {
      std::fwrite(document.data(), 1, document.size(), stdout);
      std::fputs("\n", stdout);
    }
    return status;
  }
  if (watch) {
    const auto deadline = timeout_s >= 0 ? std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s)
                                         : std::chrono::steady_clock::time_point::max();
    return Watch(deadline);
  }
  ESharedMemory segment;
  const std::u16string text = ReadPublishedData(segment);
  PrintText(text);
  return StatusOf(text);
}
