// The handle count the system keeps for the process, and its threads from a Toolhelp snapshot.
#include "tests/support/process_counts.h"

#include <windows.h>
#include <tlhelp32.h>

namespace vostrel {

ProcessCounts CountOwnHandlesAndThreads() {
  ProcessCounts counts;
  DWORD handles = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &handles)) counts.handles = static_cast<long>(handles);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return counts;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  long threads = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
  }
  CloseHandle(snapshot);
  counts.threads = threads;
  return counts;
}

}  // namespace vostrel
