/*
 * Reads a process's CPU time and its current and peak working set through the Windows process
 * APIs, and counts the own process's handles and threads. To read another process, a query handle
 * is opened into a UniqueHandle held by the calling function. A figure that cannot be read comes
 * back as -1.
 */
#include "process_figures.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include "platform/win32/unique_handle.h"

namespace vostrel {

namespace {

using platform::win32::UniqueHandle;

// The handle to read process `pid` through: the own process's pseudo handle for 0 or our own id, else one
// opened into `owner`; null when the process cannot be opened.
HANDLE QueryHandle(pid_t pid, UniqueHandle& owner) {
  // The pseudo handle needs no opening, so reading the own process skips OpenProcess.
  if (pid == 0 || static_cast<DWORD>(pid) == GetCurrentProcessId()) return GetCurrentProcess();
  owner = UniqueHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  return owner.get();
}

bool ReadMemory(pid_t pid, PROCESS_MEMORY_COUNTERS& counters) {
  // `owner` holds the handle that QueryHandle opens for another process, so it has to stay in
  // scope until GetProcessMemoryInfo has run.
  UniqueHandle owner;
  const HANDLE process = QueryHandle(pid, owner);
  return process != nullptr && GetProcessMemoryInfo(process, &counters, sizeof counters) != 0;
}

std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

}  // namespace

std::int64_t ProcessCpuNs(pid_t pid) {
  UniqueHandle owner;
  const HANDLE process = QueryHandle(pid, owner);
  FILETIME created, ended, kernel, user;
  if (process == nullptr || !GetProcessTimes(process, &created, &ended, &kernel, &user)) return -1;
  // Kernel plus user ticks times 100 gives nanoseconds: 15,000,000 ticks are 1.5 s.
  return (Ticks(kernel) + Ticks(user)) * 100;  // in 100 ns units
}

long ResidentKib(pid_t pid) {
  PROCESS_MEMORY_COUNTERS counters{};
  // Bytes divided by 1024 truncate: a working set of 1,500 bytes reports 1 KiB.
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
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot.IsValid()) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  // The snapshot lists the threads of every process on the system, so only those owned by this
  // process are counted.
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  return count;
}

}  // namespace vostrel
