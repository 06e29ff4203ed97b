// One writer thread per standard stream, started at its first write. Its state is never freed: at exit the
// thread may still sit in a write that nobody reads, and it must not wake to freed memory.
#include "platform/standard_stream.h"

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
    if (!thread_tried_) {
      thread_tried_ = true;
      thread_started_ = backend::StartDetachedThread(&StreamWriter::Run, this);
    }
    if (!thread_started_) {
      // No thread: write here, as a plain blocking write would.
      error_ = backend::WriteAllToStandardStream(stream_, bytes);
      if (!error_.empty()) return {StreamWrite::kFailed, error_};
      return {};
    }
    queue_.append(bytes);
    queued_ += bytes.size();
    const std::uint64_t mine = queued_;
    changed_.notify_all();
    for (;;) {
      if (succeeded_ >= mine) return {};
      if (!error_.empty()) return {StreamWrite::kFailed, error_};
      const Clock::time_point reason = std::min(deadline, stopped_at_);
      if (reason == Clock::time_point::max()) {
        changed_.wait(lock);
        continue;
      }
      const Clock::time_point give_up = std::max(reason, started) + kStreamWriteGrace;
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
      lock.unlock();
      std::string error = backend::WriteAllToStandardStream(stream_, bytes);
      lock.lock();
      written_ += bytes.size();
      if (error.empty()) {
        succeeded_ = written_;
      } else if (error_.empty()) {
        error_ = std::move(error);
      }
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
  std::uint64_t written_ = 0;    // of those, bytes the writer has finished with
  std::uint64_t succeeded_ = 0;  // the end of the last of those that reached the stream
  std::string error_;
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

}  // namespace vostrel::platform
