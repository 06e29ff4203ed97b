// The standard streams' writes on Windows: the process's standard handles. Console control
// events reach the program's listener on a thread of the system's, so the writer thread needs nothing more.
#include <windows.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "platform/standard_stream_backend.h"

namespace vostrel::platform::backend {

std::size_t WriteToStandardStream(StandardStream stream, std::string_view bytes, std::string& error) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    error = "the stream is not open";
    return 0;
  }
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

bool StartDetachedThread(void (*body)(void*), void* argument) {
  try {
    std::thread([body, argument] { body(argument); }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace vostrel::platform::backend
