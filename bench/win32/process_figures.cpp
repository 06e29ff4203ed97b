#include "process_figures.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <memory>

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The process to read: this one (a pseudo handle, nothing to close) or another by id.
UniqueHandle OpenForQuery(pid_t pid, bool& own) {
  own = pid == 0 || static_cast<DWORD>(pid) == GetCurrentProcessId();
  if (own) return nullptr;
  return UniqueHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
}

bool ReadMemory(pid_t pid, PROCESS_MEMORY_COUNTERS& counters) {
  bool own = false;
  const UniqueHandle process = OpenForQuery(pid, own);
  if (!own && !process) return false;
  return GetProcessMemoryInfo(own ? GetCurrentProcess() : process.get(), &counters, sizeof counters) != 0;
}

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

std::int64_t ProcessCpuNs(pid_t pid) {
  bool own = false;
  const UniqueHandle process = OpenForQuery(pid, own);
  if (!own && !process) return -1;
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(own ? GetCurrentProcess() : process.get(), &created, &ended, &kernel, &user)) return -1;
  return (Ticks(kernel) + Ticks(user)) * 100;  // in 100 ns units
}

long ResidentKib(pid_t pid) {
  PROCESS_MEMORY_COUNTERS counters{};
  return ReadMemory(pid, counters) ? static_cast<long>(counters.WorkingSetSize / 1024) : -1;
}

long PeakResidentKib(pid_t pid) {
  PROCESS_MEMORY_COUNTERS counters{};
  return ReadMemory(pid, counters) ? static_cast<long>(counters.PeakWorkingSetSize / 1024) : -1;
}

int OwnOpenFdCount() {
  DWORD count = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &count) ? static_cast<int>(count) : -1;
}

int OwnThreadCount() {
  HANDLE raw = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (raw == INVALID_HANDLE_VALUE) return -1;
  const UniqueHandle snapshot(raw);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  return count;
}
