// Process services on Windows: a Toolhelp snapshot for the process list, Terminal Services session ids,
// CreateProcessW to start a program.
#include "platform/process.h"

#include <windows.h>
#include <tlhelp32.h>
#include <wtsapi32.h>

#include <string>

#include "platform/win32/spawn.h"
#include "platform/win32/unique_handle.h"

namespace vostrel::platform {

const char16_t kPathSeparator = u'\\';

namespace {

using win32::UniqueHandle;

std::u16string FileNameOf(std::wstring_view path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return win32::FromWide(separator == std::wstring_view::npos ? path : path.substr(separator + 1));
}

class Win32ProcessServices final : public ProcessServices {
 public:
  std::optional<SessionId> ActiveConsoleSession() override {
    const DWORD session = WTSGetActiveConsoleSessionId();
    // No session is attached to the console while one is being switched.
    if (session == 0xFFFFFFFF) return std::nullopt;
    return std::to_string(session);
  }

  bool ListProcesses(std::vector<ProcessEntry>& processes) override {
    processes.clear();
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.IsValid()) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
      if (entry.szExeFile[0] == L'\0') continue;
      ProcessEntry process;
      process.pid = static_cast<int>(entry.th32ProcessID);
      process.exe_name = FileNameOf(entry.szExeFile);
      processes.push_back(std::move(process));
    }
    return true;
  }

  std::optional<std::u16string> ProcessExeName(int pid) override {
    std::optional<std::u16string> path = ProcessExecutablePath(pid);
    if (!path) return std::nullopt;
    return FileNameOf(win32::ToWide(*path));
  }

  std::optional<SessionId> ProcessSession(int pid) override {
    if (pid <= 0) return std::nullopt;
    DWORD session = 0;
    if (!ProcessIdToSessionId(static_cast<DWORD>(pid), &session)) return std::nullopt;
    return std::to_string(session);
  }
};

}  // namespace

std::optional<std::u16string> ProcessExecutablePath(int pid) {
  if (pid <= 0) return std::nullopt;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.IsValid()) return std::nullopt;
  // A process that has ended stays openable while anyone holds a handle to it.
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(process.get(), &exit_code) || exit_code != STILL_ACTIVE) return std::nullopt;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD size = static_cast<DWORD>(path.size());
    if (QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) {
      path.resize(size);
      return win32::FromWide(path);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() >= 32768) return std::nullopt;
    path.resize(path.size() * 2);
  }
}

ProcessServices& SystemProcessServices() {
  static Win32ProcessServices services;
  return services;
}

bool LaunchProcess(std::u16string_view path, LaunchStreams streams) {
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos || path.find(u'"') != std::u16string_view::npos) {
    return false;
  }
  std::wstring command_line = win32::ProgramCommandLine(win32::ToWide(path));

  // Only the three standard handles pass to the program, ours or the null device's.
  UniqueHandle input;
  UniqueHandle output;
  UniqueHandle error;
  if (streams == LaunchStreams::kNull) {
    input = win32::OpenNull(GENERIC_READ);
    output = win32::OpenNull(GENERIC_WRITE);
    error = win32::OpenNull(GENERIC_WRITE);
    if (!input.IsValid() || !output.IsValid() || !error.IsValid()) return false;
  } else {
    input = win32::OwnStandardHandle(STD_INPUT_HANDLE);
    output = win32::OwnStandardHandle(STD_OUTPUT_HANDLE);
    error = win32::OwnStandardHandle(STD_ERROR_HANDLE);
  }
  // A process group of its own: a Ctrl+C in our console is not meant for it. A console of its own without a
  // window: started from the tester it opens no console window, and started from a console program it does
  // not end when that console is closed. Its standard handles are the ones given above either way.
  win32::SpawnedProcess spawned;
  return win32::Spawn(std::move(command_line), {input.get(), output.get(), error.get()},
                      CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS, spawned);
}

// Windows keeps no remains of an ended process that is not held: there is nothing to reap.
void ReapEndedChildren() {}

std::u16string ExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  return win32::FromWide(std::wstring_view(path).substr(0, separator));
}

std::u16string CompanionFolder() {
  // The driver's package installs its companion into the 32-bit system folder. A zero-filled buffer of
  // MAX_PATH: when the folder cannot be read (a 32-bit system has none), it stays empty and the bare file
  // name is looked up in the system's search order.
  wchar_t folder[MAX_PATH] = {};
  GetSystemWow64DirectoryW(folder, MAX_PATH);
  folder[MAX_PATH - 1] = L'\0';
  return win32::FromWide(std::wstring_view(folder));
}

}  // namespace vostrel::platform
