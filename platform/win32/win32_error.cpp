/*
 * Maps a Win32 error code to the platform layer's Error values, folding several codes into one
 * kind; SetLastErrorTo applies that mapping to the calling thread's last error.
 */
#include "platform/win32/win32_error.h"

namespace vostrel {

namespace platform::win32 {

Error ErrorFromCode(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return Error::kNone;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return Error::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return Error::kAccessDenied;
    case ERROR_INVALID_HANDLE:
      return Error::kIncompatible;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return Error::kInvalidName;
    case ERROR_INVALID_PARAMETER:
      return Error::kInvalidArgument;
    // Memory, commit, quota and disk exhaustion all become kOutOfResources, so callers handle them
    // as one case.
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_DISK_FULL:
      return Error::kOutOfResources;
    // Any code not listed here becomes kSystem, so an unexpected code never reads as success.
    default:
      return Error::kSystem;
  }
}

// The code is read at once, before another call can overwrite it; whether anything is stored
// through `out` is left to SetError.
void SetLastErrorTo(Error* out) { SetError(out, ErrorFromCode(GetLastError())); }

}  // namespace platform::win32

}  // namespace vostrel
