#pragma once
// Operations on the companion program vostreln3.exe: is it running in the console session, start it, ask
// it to shut down.

#include <optional>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace vostrel {

// The companion's executable file name.
inline constexpr std::u16string_view kCompanionExeName = u"vostreln3.exe";

// Size of the command-line buffer of a program start, terminator included.
inline constexpr std::size_t kCommandLineBufferSize = 500;

// True when a process whose executable file name equals `exe_name` (ignoring case) runs in the session
// attached to the console. A process whose session cannot be read does not count; when the process list
// cannot be taken, or no session is at the console, the answer is false.
bool IsProcessRunningInConsoleSession(std::u16string_view exe_name, platform::ProcessServices& services);
bool IsProcessRunningInConsoleSession(std::u16string_view exe_name);

// The same check, telling which process it found: its pid, or 0 when none counts.
int FindProcessInConsoleSession(std::u16string_view exe_name, platform::ProcessServices& services);

// The pid of a process named `exe_name` (ignoring case) in this process's own session; 0 when there is none
// or the process list or this process's session cannot be read. In a remote session this is the companion
// that a start from here made, which the console-session check never counts. `counts`, when given, tells
// whether a process found counts at all (CountsForThisRun).
int FindProcessInOwnSession(std::u16string_view exe_name, platform::ProcessServices& services,
                            bool (*counts)(int pid) = nullptr);

// Where this process runs, for telling the user why the companion does not count.
struct SessionPlace {
  std::optional<platform::SessionId> own;
  std::optional<platform::SessionId> console;
  // False only when both are known and differ (a remote desktop, a second user of fast user switching);
  // when the system does not tell, true, so that nothing is reported on a guess.
  bool AtConsole() const { return !own || !console || *own == *console; }
};
SessionPlace CurrentSessionPlace(platform::ProcessServices& services);

// Separate runs on one machine (VOSTREL_OBJECT_PREFIX set, as tests and CI scripts do) each count only the
// companion started under their own prefix: the simulated companion then holds an event named for its
// process id under that prefix. Without a prefix every process counts, as on a user's machine.
bool RunsUnderObjectPrefix();
std::u16string CompanionMarkerName(int pid);
bool CountsForThisRun(int pid);

// FindProcessInConsoleSession for the companion on this machine, counting only this run's (CountsForThisRun).
int FindCompanionOfThisRun();

// The same check for one program, made again and again (the main dialog makes it every second). It keeps
// the process it found: while that process still runs the program in the console session, the answer
// needs three lookups instead of a pass over every process on the machine; otherwise it makes the whole
// check. The answers are those of IsProcessRunningInConsoleSession.
class ConsoleProcessWatch {
 public:
  // `counts`, when given, tells whether a process found counts at all (CountsForThisRun).
  explicit ConsoleProcessWatch(std::u16string_view exe_name, bool (*counts)(int pid) = nullptr)
      : exe_name_(exe_name), counts_(counts) {}
  bool IsRunning(platform::ProcessServices& services);

 private:
  std::u16string exe_name_;
  bool (*counts_)(int pid);
  int found_pid_ = 0;  // 0: none found at the last check
};

// The companion's file name in `folder`; the bare file name when `folder` is empty.
std::u16string CompanionPath(std::u16string folder);
// Where the companion is started from: its file name in the folder the platform installs it into
// (platform::CompanionFolder()).
std::u16string CompanionPath();

// Starts the companion from CompanionPath(), unless one runs in this process's own session already (outside
// the console session it does not count, and each start would add one more); under an object prefix only
// this run's counts (CountsForThisRun). Failures are not reported.
void StartCompanion();

// Signals the companion's shutdown event; the companion ends itself. Never ends it by force.
void RequestCompanionShutdown();

// Appends the platform's path separator unless `path` is empty or already ends in a backslash or a
// forward slash.
void EnsureTrailingBackslash(std::u16string& path);

// Starts the program at `path` with no arguments. 0 when it started, -1 when it did not, also when its
// quoted command line would not fit the command-line buffer.
int LaunchProgram(const std::u16string& path, platform::LaunchStreams streams = platform::LaunchStreams::kInherit);

// The companion operations as the main dialog uses them; tests substitute their own.
class CompanionControl {
 public:
  virtual ~CompanionControl() = default;
  // IsProcessRunningInConsoleSession for the companion's executable name.
  virtual bool IsRunning() = 0;
  virtual void Start() = 0;
  virtual void RequestShutdown() = 0;
  // False when this program runs outside the console session, where no companion it starts counts.
  virtual bool AtConsole() { return true; }
};

// The companion operations above, on the machine the program runs on.
CompanionControl& SystemCompanionControl();

}  // namespace vostrel
