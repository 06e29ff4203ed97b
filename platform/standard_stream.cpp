// One writer thread per standard stream, started at the first write that the stream cannot take at once
// (a thread costs a one-shot command as much as the rest of its work). Its state is never freed: at exit
// the thread may still sit in a write that nobody reads, and it must not wake to freed memory.
#include "platform/standard_stream.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/standard_stream_backend.h"

namespace vostrel::platform {
namespace {

using Clock = std::chrono::steady_clock;

class StreamWriter {
 public:
  explicit StreamWriter(StandardStream stream) : stream_(stream) {}

  StreamWriteResult Write(std::string_view bytes, Clock::time_point deadline) {
    const Clock::time_point started = Clock::now();
    std::unique_lock lock(mutex_);
    if (!error_.empty()) return {StreamWrite::kFailed, error_};
    // With nothing queued before them, bytes that the stream takes at once keep their order written here.
    if (queue_.empty() && !writing_) {
      while (!bytes.empty()) {
        const std::size_t n = backend::WriteWithoutWaiting(stream_, bytes);
        if (n == 0) break;
        bytes.remove_prefix(n);
      }
      if (bytes.empty()) return {};
    }
    if (!thread_tried_) {
      thread_tried_ = true;
      thread_started_ = backend::StartDetachedThread(&StreamWriter::Run, this);
    }
    if (!thread_started_) {
      // No thread: write here, as a plain blocking write would.
      for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = backend::WriteToStandardStream(stream_, bytes.substr(done), error_);
        if (n == 0) return {StreamWrite::kFailed, error_};
        done += n;
      }
      return {};
    }
    queue_.append(bytes);
    queued_ += bytes.size();
    const std::uint64_t mine = queued_;
    changed_.notify_all();
    for (;;) {
      if (written_ >= mine) return {};
      if (!error_.empty()) return {StreamWrite::kFailed, error_};
      const Clock::time_point reason = std::min(deadline, stopped_at_);
      if (reason == Clock::time_point::max()) {
        changed_.wait(lock);
        continue;
      }
      // Only a write that makes no progress is the reader's doing: a writer that has yet to take the bytes
      // up is merely slow to run, and one that moves bytes has a reader that reads.
      if (!writing_) {
        changed_.wait_for(lock, kStreamWriteGrace);
        continue;
      }
      const Clock::time_point give_up = std::max({reason, started, progress_at_}) + kStreamWriteGrace;
      if (Clock::now() >= give_up) return {StreamWrite::kGivenUp, {}};
      changed_.wait_until(lock, give_up);
    }
  }

  void StopWaiting() {
    const std::lock_guard lock(mutex_);
    if (stopped_at_ == Clock::time_point::max()) stopped_at_ = Clock::now();
    changed_.notify_all();
  }

 private:
  static void Run(void* self) { static_cast<StreamWriter*>(self)->Loop(); }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !queue_.empty(); });
      const std::string bytes = std::move(queue_);
      queue_.clear();
      writing_ = true;
      progress_at_ = Clock::now();
      std::size_t done = 0;
      while (done < bytes.size()) {
        lock.unlock();
        std::string error;
        const std::size_t n = backend::WriteToStandardStream(stream_, std::string_view(bytes).substr(done), error);
        lock.lock();
        if (n == 0) {
          if (error_.empty()) error_ = std::move(error);
          break;
        }
        done += n;
        written_ += n;
        progress_at_ = Clock::now();
        changed_.notify_all();
      }
      writing_ = false;
      changed_.notify_all();
    }
  }

  const StandardStream stream_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool thread_tried_ = false;
  bool thread_started_ = false;
  std::string queue_;
  std::uint64_t queued_ = 0;   // bytes handed over so far
  std::uint64_t written_ = 0;  // of those, bytes that reached the stream
  std::string error_;          // the first failure; the stream takes nothing after it
  bool writing_ = false;       // the writer is in a write
  Clock::time_point progress_at_;
  Clock::time_point stopped_at_ = Clock::time_point::max();
};

StreamWriter& WriterOf(StandardStream stream) {
  // Never freed, see above.
  static StreamWriter* const output = new StreamWriter(StandardStream::kOutput);
  static StreamWriter* const error = new StreamWriter(StandardStream::kError);
  return stream == StandardStream::kOutput ? *output : *error;
}

}  // namespace

StreamWriteResult WriteStandardStream(StandardStream stream, std::string_view bytes, Clock::time_point deadline) {
  if (bytes.empty()) return {};
  return WriterOf(stream).Write(bytes, deadline);
}

void StopWaitingForStandardStreams() {
  WriterOf(StandardStream::kOutput).StopWaiting();
  WriterOf(StandardStream::kError).StopWaiting();
}

bool WriteStandardOutput(std::string_view utf8) {
  return WriteStandardStream(StandardStream::kOutput, utf8).outcome == StreamWrite::kWritten;
}

bool WriteStandardError(std::string_view utf8) {
  return WriteStandardStream(StandardStream::kError, utf8).outcome == StreamWrite::kWritten;
}

}  // namespace vostrel::platform
