// The standard streams' writes on Windows: the process's standard handles. Console control
// events reach the program's listener on a thread of the system's, so the writer thread needs nothing more.
// A console takes UTF-16 through WriteConsoleW, so that it shows every character whatever its code page;
// files and pipes take the UTF-8 bytes as they are.
#include <windows.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "platform/standard_stream_backend.h"
#include "platform/win32/unique_handle.h"
#include "textutil/utf_convert.h"

namespace vostrel::platform::backend {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != FALSE;
}

// The bytes up to the last whole UTF-8 sequence (all of them when none is cut at the end).
std::size_t WholeSequences(std::string_view bytes) {
  std::size_t end = bytes.size();
  std::size_t back = 0;
  while (back < 4 && back < end && (static_cast<unsigned char>(bytes[end - 1 - back]) & 0xC0U) == 0x80U) ++back;
  if (back < end) {
    const auto lead = static_cast<unsigned char>(bytes[end - 1 - back]);
    const std::size_t length = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC0U ? 2 : 1;
    if (length > back + 1) end -= back + 1;
  }
  return end == 0 ? bytes.size() : end;
}

std::size_t WriteToConsole(HANDLE console, std::string_view bytes, std::string& error) {
  constexpr std::size_t kMostAtOnce = 8192;
  const std::string_view part = bytes.substr(0, WholeSequences(bytes.substr(0, kMostAtOnce)));
  const std::wstring text = win32::ToWide(Utf8ToWide(part));
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (WriteConsoleW(console, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ==
            FALSE ||
        written == 0) {
      error = "Input/output error";
      return 0;
    }
    done += written;
  }
  return part.size();
}

}  // namespace

std::size_t WriteToStandardStream(StandardStream stream, std::string_view bytes, std::string& error) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    error = "the stream is not open";
    return 0;
  }
  if (IsConsole(handle)) return WriteToConsole(handle, bytes, error);
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 20;
  DWORD written = 0;
  if (WriteFile(handle, bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce)), &written, nullptr) ==
      FALSE) {
    switch (GetLastError()) {
      case ERROR_BROKEN_PIPE:
      case ERROR_NO_DATA:
        error = "Broken pipe";
        break;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        error = "No space left on device";
        break;
      default:
        error = "Input/output error";
        break;
    }
    return 0;
  }
  if (written == 0) error = "nothing written";
  return written;
}

std::size_t WriteWithoutWaiting(StandardStream stream, std::string_view bytes) {
  // Only a file on disk has no reader to wait for; a console can be held (a selection) and a pipe filled.
  const HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return 0;
  std::string error;
  return WriteToStandardStream(stream, bytes, error);
}

bool StartDetachedThread(void (*body)(void*), void* argument) {
  try {
    std::thread([body, argument] { body(argument); }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace vostrel::platform::backend
