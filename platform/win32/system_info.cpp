#include "platform/system_info.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <ntsecapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/win32/unique_handle.h"
#include "textutil/utf_convert.h"

namespace vostrel::platform {
namespace {

// A console, not a file or a pipe (a character device such as NUL is no terminal either).
bool IsConsole(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_CHAR) return false;
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != FALSE;
}

}  // namespace

int CurrentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

bool StandardOutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }

std::string_view SystemLineEnd() { return "\r\n"; }

bool StandardErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

void UntranslatedStandardStreams() {
  // What is buffered already was written in the mode it was written in.
  for (FILE* stream : {stdout, stderr}) {
    std::fflush(stream);
    if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
  }
}

// RtlGenRandom (advapi32's SystemFunction036): advapi32 is loaded anyway, while importing bcrypt for
// BCryptGenRandom cost every start of the tester that library's loading, for bytes only an encryption uses.
bool FillRandomBytes(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (size > 0) {
    const auto part = static_cast<ULONG>(std::min<std::size_t>(size, std::numeric_limits<ULONG>::max()));
    if (RtlGenRandom(bytes, part) == FALSE) return false;
    bytes += part;
    size -= part;
  }
  return true;
}

bool SetEnvironmentValue(const char* name, const char* value) {
  if (name == nullptr || *name == '\0') return false;
  const std::wstring wide_name = win32::ToWide(Utf8ToWide(name));
  const std::wstring wide_value = value != nullptr ? win32::ToWide(Utf8ToWide(value)) : std::wstring();
  // The C runtime keeps copies of its own (getenv, _wgetenv) and updates the system's block as well; an
  // empty value removes the variable there. The system's block is set again directly, for an empty
  // value, which the runtime cannot hold.
  if (_wputenv_s(wide_name.c_str(), wide_value.c_str()) != 0) return false;
  return ::SetEnvironmentVariableW(wide_name.c_str(), value != nullptr ? wide_value.c_str() : nullptr) != FALSE;
}

}  // namespace vostrel::platform
