#include "services/companion_control.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/object_name.h"
#include "platform/system_info.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// Simple case folding of one UTF-16 unit: ASCII and the Latin-1 letters, which covers every executable
// name the tool looks for.
char16_t FoldCase(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  return c;
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

// The pid of a process whose executable name is `exe_name` and whose session is `console`; 0 when there is
// none or the process list cannot be taken.
int FindProcessInSession(std::u16string_view exe_name, const std::optional<platform::SessionId>& console,
                         platform::ProcessServices& services, bool (*counts)(int pid) = nullptr) {
  std::vector<platform::ProcessEntry> processes;
  if (!services.ListProcesses(processes)) return 0;
  for (const platform::ProcessEntry& process : processes) {
    if (!EqualIgnoringCase(process.exe_name, exe_name)) continue;
    const std::optional<platform::SessionId> session = services.ProcessSession(process.pid);
    // With no session at the console, nothing matches.
    if (session && console && *session == *console && (counts == nullptr || counts(process.pid))) return process.pid;
  }
  return 0;
}

}  // namespace

bool IsProcessRunningInConsoleSession(std::u16string_view exe_name, platform::ProcessServices& services) {
  return FindProcessInConsoleSession(exe_name, services) != 0;
}

int FindProcessInConsoleSession(std::u16string_view exe_name, platform::ProcessServices& services) {
  return FindProcessInSession(exe_name, services.ActiveConsoleSession(), services);
}

int FindProcessInOwnSession(std::u16string_view exe_name, platform::ProcessServices& services,
                            bool (*counts)(int pid)) {
  const std::optional<platform::SessionId> own = services.ProcessSession(platform::CurrentProcessId());
  return own ? FindProcessInSession(exe_name, own, services, counts) : 0;
}

SessionPlace CurrentSessionPlace(platform::ProcessServices& services) {
  return {services.ProcessSession(platform::CurrentProcessId()), services.ActiveConsoleSession()};
}

bool ConsoleProcessWatch::IsRunning(platform::ProcessServices& services) {
  const std::optional<platform::SessionId> console = services.ActiveConsoleSession();
  if (found_pid_ != 0 && console) {
    // The pid may have been reused since; the name and the session are checked again, so a reused pid
    // counts only when it runs the same program in the console session, which is the answer anyway.
    const std::optional<std::u16string> name = services.ProcessExeName(found_pid_);
    if (name && EqualIgnoringCase(*name, exe_name_)) {
      const std::optional<platform::SessionId> session = services.ProcessSession(found_pid_);
      if (session && *session == *console && (counts_ == nullptr || counts_(found_pid_))) return true;
    }
  }
  found_pid_ = FindProcessInSession(exe_name_, console, services, counts_);
  return found_pid_ != 0;
}

std::u16string CompanionMarkerName(int pid) { return u"VostrelN3Companion" + Utf8ToWide(std::to_string(pid)); }

bool RunsUnderObjectPrefix() {
  const char* prefix = std::getenv(platform::kObjectPrefixVariable);
  return prefix != nullptr && *prefix != '\0';
}

bool CountsForThisRun(int pid) {
  if (!RunsUnderObjectPrefix()) return true;
  return OpenNamedEvent(CompanionMarkerName(pid)).IsValid();
}

int FindCompanionOfThisRun() {
  platform::ProcessServices& services = platform::SystemProcessServices();
  return FindProcessInSession(kCompanionExeName, services.ActiveConsoleSession(), services, CountsForThisRun);
}

bool IsProcessRunningInConsoleSession(std::u16string_view exe_name) {
  return IsProcessRunningInConsoleSession(exe_name, platform::SystemProcessServices());
}

std::u16string CompanionPath(std::u16string folder) {
  EnsureTrailingBackslash(folder);
  folder += kCompanionExeName;
  return folder;
}

std::u16string CompanionPath() { return CompanionPath(platform::CompanionFolder()); }

void StartCompanion() {
  // Under an object prefix another run's companion is no reason not to start this run's.
  if (FindProcessInOwnSession(kCompanionExeName, platform::SystemProcessServices(), CountsForThisRun) != 0) return;
  LaunchProgram(CompanionPath());
}

void RequestCompanionShutdown() { SetNamedEvent(kShutdownEventName); }

void EnsureTrailingBackslash(std::u16string& path) {
  if (path.empty()) return;
  if (path.back() == u'\\' || path.back() == u'/') return;
  path += platform::kPathSeparator;
}

int LaunchProgram(const std::u16string& path, platform::LaunchStreams streams) {
  // The quoted path, one space and the terminator must fit the buffer: "<path>" + ' ' + NUL.
  if (path.size() + 4 > kCommandLineBufferSize) return -1;
  return platform::LaunchProcess(path, streams) ? 0 : -1;
}

namespace {

class SystemCompanion final : public CompanionControl {
 public:
  bool IsRunning() override { return watch_.IsRunning(platform::SystemProcessServices()); }
  void Start() override { StartCompanion(); }
  void RequestShutdown() override { RequestCompanionShutdown(); }
  bool AtConsole() override { return CurrentSessionPlace(platform::SystemProcessServices()).AtConsole(); }

 private:
  ConsoleProcessWatch watch_{kCompanionExeName, CountsForThisRun};
};

}  // namespace

CompanionControl& SystemCompanionControl() {
  static SystemCompanion companion;
  return companion;
}

}  // namespace vostrel
