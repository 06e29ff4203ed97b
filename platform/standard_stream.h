#pragma once
// Writes to standard output and standard error that a program can stop waiting for. A reader that stops
// reading (a full pipe, a terminal on hold) blocks a write for as long as it likes; a program asked to
// stop, or past its deadline, must end all the same. So bytes that the stream cannot take at once are
// written on a thread of the stream's own, and the caller waits for them only while it has a reason to: a
// reader that does read gets every byte, in order, before the write returns.

#include <chrono>
#include <string>
#include <string_view>

namespace vostrel::platform {

enum class StandardStream { kOutput, kError };

enum class StreamWrite {
  kWritten,  // every byte reached the stream
  kFailed,   // the stream failed (closed, full): it takes nothing more
  kGivenUp,  // the reader did not take the bytes before the caller stopped waiting
};

struct StreamWriteResult {
  StreamWrite outcome = StreamWrite::kWritten;
  // The system's reason for kFailed.
  std::string error;
};

// How long a write still waits, once its caller has a reason to stop, for a reader that takes nothing.
inline constexpr std::chrono::milliseconds kStreamWriteGrace{500};

// Writes all of `bytes` and waits until they are written or the stream fails. Once `deadline` has passed or
// StopWaitingForStandardStreams has been called, it gives up when the stream has taken nothing for
// kStreamWriteGrace (a reader that reads keeps it going). Bytes given up on may reach the stream later, or
// never.
StreamWriteResult WriteStandardStream(
    StandardStream stream, std::string_view bytes,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// WriteStandardStream without a deadline: true when every byte was written. Where the stream is a console
// on Windows the text goes as UTF-16 through the console's wide call, so that it shows every character
// whatever the console's code page; to files and pipes (and everywhere on Linux) the bytes as they are.
bool WriteStandardOutput(std::string_view utf8);
bool WriteStandardError(std::string_view utf8);

// For a stop request, from any thread: every write waiting now, and every later one, gives up as at its
// deadline.
void StopWaitingForStandardStreams();

}  // namespace vostrel::platform
