/*
 * Opens a file for writing from its start as a C stdio stream, creating it when absent; with
 * `owner_only` its access list is replaced by the owner-only one before it is emptied and handed
 * over. The Win32 handle passes to a C runtime descriptor and that descriptor to the stream, each
 * taking ownership of the one before, so a failure closes whatever is owned at that point.
 */
#include "platform/output_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <string>

#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"
#include "textutil/utf_convert.h"

namespace vostrel::platform {
namespace {

// Must run before any other call can overwrite the last error.
std::string LastErrorText() {
  const DWORD code = GetLastError();
  char text[256] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, sizeof text, nullptr);
  std::string message(text, length);
  // Trailing periods go too, e.g. "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "Windows error " + std::to_string(code) : message;
}

}  // namespace

UniqueFile OpenOutputFile(const std::string& path, bool owner_only, std::string& error_text) {
  const std::wstring name = win32::ToWide(Utf8ToWide(path));
  win32::OwnerOnlySecurity security(FILE_ALL_ACCESS);
  // WRITE_DAC is asked for so that an existing file's list can be replaced below.
  const DWORD rights = GENERIC_WRITE | (owner_only ? WRITE_DAC : 0);
  // OPEN_ALWAYS keeps an existing file as it is; it is emptied only after its list has been
  // narrowed.
  win32::UniqueHandle handle(CreateFileW(name.c_str(), rights, FILE_SHARE_READ,
                                         owner_only ? security.attributes() : nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.IsValid()) {
    error_text = LastErrorText();
    return nullptr;
  }
  if (owner_only) {
    // A file that existed keeps its own list otherwise: it is narrowed before anything is written into it.
    SECURITY_DESCRIPTOR* descriptor = static_cast<SECURITY_DESCRIPTOR*>(security.attributes()->lpSecurityDescriptor);
    if (descriptor == nullptr ||
        !SetKernelObjectSecurity(handle.get(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 descriptor)) {
      error_text = "its access cannot be narrowed to this account: " + LastErrorText();
      return nullptr;
    }
  }
  // The file position is still 0 after opening, so this empties an existing file.
  if (!SetEndOfFile(handle.get())) {
    error_text = LastErrorText();
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    error_text = "no descriptor for the file";
    return nullptr;
  }
  // Released only once the descriptor owns it, so no path closes the handle twice.
  handle.Release();
  UniqueFile file(_fdopen(fd, "wb"));
  if (file == nullptr) {
    error_text = "no stream for the file";
    // The stream was not made, so the descriptor still owns the handle and closing it closes the
    // file.
    _close(fd);
  }
  return file;
}

}  // namespace vostrel::platform
