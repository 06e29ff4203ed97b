/*
 * Builds quoted Windows command lines and starts child programs that inherit only the standard
 * handles they are given. Spawn gathers the distinct non-null handles and puts them in the startup
 * information. Under one process-wide mutex it marks them inheritable, names them in a handle-list
 * attribute, calls CreateProcessW, and then clears their inherit flag again. OpenNull and
 * OwnStandardHandle supply handles to pass, and the child's process and thread handles end up
 * owned by SpawnedProcess.
 */
#include "platform/win32/spawn.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace vostrel {

namespace platform::win32 {
namespace {

// Handles are inheritable only inside this lock, so that a program that another thread of ours starts
// meanwhile does not get them. The handle list below says the same to the system, where it is heeded.
std::mutex& SpawnMutex() {
  static std::mutex mutex;
  return mutex;
}

// An attribute list that names the only handles to inherit; empty when the system has none to offer.
class HandleListAttribute {
 public:
  // The first call only reports the needed size. The storage is counted in pointers, rounded up
  // for alignment: 49 bytes on 64-bit gives (49+7)/8 = 7 pointers. The list points into `handles`,
  // so that vector must stay unchanged while the list is used.
  explicit HandleListAttribute(std::vector<HANDLE>& handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    if (size == 0) return;
    storage_.resize((size + sizeof(void*) - 1) / sizeof(void*));
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    // Set before the update, so the destructor deletes an initialized list even when storing the
    // handles fails.
    initialized_ = true;
    if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                  handles.size() * sizeof(HANDLE), nullptr, nullptr)) {
      list_ = list;
    }
  }
  HandleListAttribute(const HandleListAttribute&) = delete;
  HandleListAttribute& operator=(const HandleListAttribute&) = delete;
  ~HandleListAttribute() {
    if (initialized_) DeleteProcThreadAttributeList(reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data()));
  }

  // Null when any step failed; Spawn then falls back to plain inheritance.
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  std::vector<void*> storage_;
  bool initialized_ = false;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

// The path is always quoted and followed by one blank. For example, C:\a b\x.exe becomes "C:\a
// b\x.exe" with a trailing space. The leading blank is skipped because the line starts empty.
std::wstring ProgramCommandLine(std::wstring_view path) {
  std::wstring command_line;
  AppendQuotedArgument(command_line, path, true);
  command_line += L' ';
  return command_line;
}

UniqueHandle OpenNull(DWORD access) {
  return UniqueHandle(
      CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

UniqueHandle OwnStandardHandle(DWORD which) {
  const HANDLE own = GetStdHandle(which);
  // Null and INVALID_HANDLE_VALUE both mean there is no stream; the result is then empty.
  if (own == nullptr || own == INVALID_HANDLE_VALUE) return {};
  HANDLE copy = nullptr;
  // The copy is not inheritable; Spawn sets that flag only while it starts a child.
  if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    return {};
  return UniqueHandle(copy);
}

void AppendQuotedArgument(std::wstring& command_line, std::wstring_view argument, bool always_quote) {
  if (!command_line.empty()) command_line += L' ';
  // An empty argument is always quoted, giving "".
  if (!always_quote && !argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    command_line += argument;
    return;
  }
  command_line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal except before a quote, where each stands for half of itself.
    command_line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    command_line += c;
  }
  // Before the closing quote, every backslash is doubled.
  command_line.append(2 * backslashes, L'\\');
  command_line += L'"';
}

bool Spawn(std::wstring command_line, const StandardHandles& handles, DWORD flags, SpawnedProcess& spawned) {
  std::vector<HANDLE> inherited;
  // Output and error are often the same handle, so each handle is listed once.
  for (HANDLE handle : {handles.input, handles.output, handles.error}) {
    if (handle != nullptr && std::find(inherited.begin(), inherited.end(), handle) == inherited.end()) {
      inherited.push_back(handle);
    }
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  // When all three handles are null, no standard handles are set and nothing is inherited.
  const bool pass_handles = !inherited.empty();
  if (pass_handles) {
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles.input;
    startup.StartupInfo.hStdOutput = handles.output;
    startup.StartupInfo.hStdError = handles.error;
  }

  const std::lock_guard lock(SpawnMutex());
  HandleListAttribute attribute(inherited);
  // Without the attribute, every inheritable handle of ours goes to the child; the mutex still
  // keeps these ones away from other children.
  if (pass_handles && attribute.get() != nullptr) {
    startup.lpAttributeList = attribute.get();
    flags |= EXTENDED_STARTUPINFO_PRESENT;
    startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
  } else {
    startup.StartupInfo.cb = sizeof(STARTUPINFOW);
  }
  for (HANDLE handle : inherited) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  PROCESS_INFORMATION info{};
  const BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, pass_handles ? TRUE : FALSE,
                                      flags, nullptr, nullptr, &startup.StartupInfo, &info);
  // Saved because the calls to SetHandleInformation below may overwrite it, and it is restored for
  // the caller on failure.
  const DWORD error = GetLastError();
  for (HANDLE handle : inherited) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  if (!started) {
    SetLastError(error);
    return false;
  }
  // The child's handles are now owned by `spawned`; any handles it held before are closed.
  spawned.process.Reset(info.hProcess);
  spawned.thread.Reset(info.hThread);
  spawned.id = info.dwProcessId;
  return true;
}

}  // namespace platform::win32

}  // namespace vostrel
