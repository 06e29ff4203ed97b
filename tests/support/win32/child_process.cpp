// Child processes on Windows: CreateProcessW with pipes for the standard streams. The output comes on a
// named pipe read with overlapped I/O, so that a read can wait with a time limit and go on later where
// it left off; the input is an ordinary pipe.
#include "tests/support/child_process.h"

#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/win32/spawn.h"
#include "platform/win32/stop_event.h"
#include "platform/win32/unique_handle.h"
#include "textutil/utf_convert.h"

namespace vostrel::platform {

using win32::UniqueHandle;

namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr DWORD kOutputBufferSize = 4096;

// A pipe whose read end (ours) is overlapped; the write end is the child's. The call that failed, or
// nullptr.
const char* CreateOutputPipe(UniqueHandle& read_end, UniqueHandle& write_end) {
  static std::atomic<unsigned> counter{0};
  const std::wstring name = L"\\\\.\\pipe\\vostrel-child-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(counter.fetch_add(1));
  read_end.Reset(CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, kOutputBufferSize, kOutputBufferSize, 0, nullptr));
  if (!read_end.IsValid()) return "CreateNamedPipeW (output)";
  write_end.Reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return write_end.IsValid() ? nullptr : "CreateFileW (output pipe)";
}

std::chrono::microseconds FromFileTime(const FILETIME& time) {
  const auto ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return std::chrono::microseconds(static_cast<std::int64_t>(ticks / 10));
}

// Says on standard error (in the test's log) which step of starting `program` failed and the system's
// error code, then gives the false that Start returns: a launch that fails must say its cause.
bool StartFailed(const std::string& program, const char* step) {
  const DWORD error = GetLastError();
  std::fprintf(stderr, "ChildProcess: cannot start %s: %s failed, error %lu\n", program.c_str(), step,
               static_cast<unsigned long>(error));
  std::fflush(stderr);
  return false;
}

DWORD Milliseconds(std::chrono::milliseconds timeout) {
  if (timeout.count() <= 0) return 0;
  return static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(timeout.count(), INFINITE - 1));
}

}  // namespace

struct ChildProcess::Native {
  Native() = default;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;
  ~Native() {
    // The system writes into `chunk` until a pending read is over.
    if (read_pending) {
      CancelIoEx(output.get(), &overlapped);
      DWORD ignored = 0;
      GetOverlappedResult(output.get(), &overlapped, &ignored, TRUE);
    }
  }

  UniqueHandle process;
  DWORD id = 0;
  UniqueHandle stop_event;
  UniqueHandle input;
  UniqueHandle output;
  UniqueHandle read_done;
  OVERLAPPED overlapped{};
  bool read_pending = false;
  char chunk[4096];

  // Appends the next piece of the child's output to `buffer`. False after `deadline` (the read stays
  // pending for the next call) or at the end of the output, when the output handle is let go.
  bool ReadMore(std::string& buffer, std::int64_t deadline) {
    if (!output.IsValid()) return false;
    if (!read_pending) {
      ResetEvent(read_done.get());
      if (!ReadFile(output.get(), chunk, sizeof chunk, nullptr, &overlapped) && GetLastError() != ERROR_IO_PENDING) {
        // The child and every holder of its output have closed it (broken pipe), or the pipe failed.
        output.Reset();
        return false;
      }
      read_pending = true;
    }
    const std::int64_t left_ms = (deadline - SteadyNs()) / 1000000;
    if (left_ms <= 0) return false;
    if (WaitForSingleObject(read_done.get(), Milliseconds(std::chrono::milliseconds(left_ms))) != WAIT_OBJECT_0) {
      return false;
    }
    DWORD count = 0;
    const BOOL read = GetOverlappedResult(output.get(), &overlapped, &count, FALSE);
    read_pending = false;
    if (!read) {
      output.Reset();
      return false;
    }
    buffer.append(chunk, count);
    return true;
  }
};

ChildProcess::ChildProcess() : native_(std::make_unique<Native>()) {}

ChildProcess::~ChildProcess() {
  CloseInput();
  if (native_->process.IsValid()) {
    // End of input ends a helper normally, letting go of its objects; one that does not end is killed.
    if (ends_at_end_of_input_) WaitForEnd(std::chrono::seconds(10));
    KillHard();
    Wait();
  }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, ChildStreams streams) {
  native_ = std::make_unique<Native>();
  buffered_.clear();
  std::wstring command_line;
  win32::AppendQuotedArgument(command_line, win32::ToWide(Utf8ToWide(program)), true);
  for (const std::string& arg : args) win32::AppendQuotedArgument(command_line, win32::ToWide(Utf8ToWide(arg)));

  UniqueHandle child_input;
  UniqueHandle child_output;
  UniqueHandle child_error;
  if (streams.pipe_input) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return StartFailed(program, "CreatePipe (input)");
    child_input.Reset(read_end);
    native_->input.Reset(write_end);
  } else {
    child_input = win32::OpenNull(GENERIC_READ);
    if (!child_input.IsValid()) return StartFailed(program, "CreateFileW (NUL for input)");
  }
  if (const char* failed = CreateOutputPipe(native_->output, child_output)) return StartFailed(program, failed);
  native_->read_done.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!native_->read_done.IsValid()) return StartFailed(program, "CreateEventW (read done)");
  native_->overlapped.hEvent = native_->read_done.get();
  if (streams.quiet) {
    child_error = win32::OpenNull(GENERIC_WRITE);
  } else if (!streams.error_to_output && streams.error_file != nullptr) {
    child_error.Reset(CreateFileW(win32::ToWide(Utf8ToWide(streams.error_file)).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!child_error.IsValid()) return StartFailed(program, "CreateFileW (error file)");
  } else if (!streams.error_to_output) {
    child_error = win32::OwnStandardHandle(STD_ERROR_HANDLE);
  }
  const HANDLE error = streams.error_to_output ? child_output.get() : child_error.get();

  // Suspended until its stop event exists, so that no stop request can come before the child could hear it.
  started_ns_ = SteadyNs();
  win32::SpawnedProcess spawned;
  if (!win32::Spawn(std::move(command_line), {child_input.get(), child_output.get(), error}, CREATE_SUSPENDED,
                    spawned)) {
    return StartFailed(program, "CreateProcessW");
  }
  native_->stop_event = win32::CreateStopEvent(spawned.id);
  ResumeThread(spawned.thread.get());
  native_->process = std::move(spawned.process);
  native_->id = spawned.id;
  ends_at_end_of_input_ = streams.pipe_input;
  // Our copies of the child's ends go now: the end of its output is the end of the pipe.
  return true;
}

bool ChildProcess::ReadMore(std::int64_t deadline_ns) { return native_->ReadMore(buffered_, deadline_ns); }

bool ChildProcess::OutputEnded() const { return !native_->output.IsValid(); }

bool ChildProcess::BlockedOnOutput() const {
  if (!native_->output.IsValid()) return false;
  DWORD unread = 0;
  if (PeekNamedPipe(native_->output.get(), nullptr, 0, nullptr, &unread, nullptr) == FALSE) return false;
  // More than the pipe's buffer holds: the rest belongs to a write that waits for room.
  return unread > kOutputBufferSize;
}

bool ChildProcess::WriteLine(const std::string& line) {
  if (!native_->input.IsValid()) return false;
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteFile(native_->input.get(), text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

void ChildProcess::CloseInput() { native_->input.Reset(); }

bool ChildProcess::RequestStop() {
  return native_->stop_event.IsValid() && SetEvent(native_->stop_event.get()) != FALSE;
}

void ChildProcess::KillHard() {
  // A child that has ended by itself keeps its own exit code.
  if (native_->process.IsValid()) TerminateProcess(native_->process.get(), static_cast<UINT>(kKilledExitCode));
}

int ChildProcess::Wait(ChildUsage* usage) {
  Native& native = *native_;
  if (!native.process.IsValid()) return -1;
  DWORD exit_code = 0;
  const bool ended = WaitForSingleObject(native.process.get(), INFINITE) == WAIT_OBJECT_0 &&
                     GetExitCodeProcess(native.process.get(), &exit_code);
  if (ended && usage != nullptr) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(native.process.get(), &created, &exited, &kernel, &user)) {
      usage->user_cpu = FromFileTime(user);
      usage->system_cpu = FromFileTime(kernel);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(native.process.get(), &memory, sizeof memory)) {
      usage->peak_memory_kib = static_cast<std::int64_t>(memory.PeakWorkingSetSize / 1024);
    }
  }
  native.process.Reset();
  native.stop_event.Reset();
  native.id = 0;
  return ended ? static_cast<int>(exit_code) : -1;
}

bool ChildProcess::WaitForEnd(std::chrono::milliseconds timeout) {
  if (!native_->process.IsValid()) return true;
  const DWORD ms = timeout.count() < 0 ? INFINITE : Milliseconds(timeout);
  return WaitForSingleObject(native_->process.get(), ms) == WAIT_OBJECT_0;
}

int ChildProcess::id() const { return native_->process.IsValid() ? static_cast<int>(native_->id) : 0; }

}  // namespace vostrel::platform
