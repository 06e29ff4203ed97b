// The standard streams' writes on Windows: the process's standard handles, written whole. Console control
// events reach the program's listener on a thread of the system's, so the writer thread needs nothing more.
#include <windows.h>

#include <system_error>
#include <thread>

#include "platform/standard_stream_backend.h"

namespace vostrel::platform::backend {

std::string WriteAllToStandardStream(StandardStream stream, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return "the stream is not open";
  std::size_t done = 0;
  while (done < bytes.size()) {
    constexpr std::size_t kMostAtOnce = 1 << 20;
    const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kMostAtOnce));
    DWORD written = 0;
    if (WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) == FALSE) {
      switch (GetLastError()) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
          return "Broken pipe";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
          return "No space left on device";
        default:
          return "Input/output error";
      }
    }
    if (written == 0) return "nothing written";
    done += written;
  }
  return {};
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
