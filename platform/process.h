#pragma once
// Process services: the running processes with their executable names and login sessions, the session at
// the physical console, starting a program, and the folder of the running executable.
//
// On Linux a session is a login session of the system's login manager (systemd-logind); the console
// session is the active session of seat0. Where no login manager runs (containers, CI, machines booted
// without systemd) there are no sessions to tell apart: every process, and the console, reports the one
// session kSingleSession.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A login session's identifier, as the login manager names it (for example "2" or "c1").
using SessionId = std::string;

// The only session there is on a machine without a login manager.
inline constexpr std::string_view kSingleSession = "single";

struct ProcessEntry {
  int pid = 0;
  // Executable file name without its folder, for example u"vostreln3.exe".
  std::u16string exe_name;
};

// What the companion check needs of the system; tests substitute their own.
class ProcessServices {
 public:
  virtual ~ProcessServices() = default;
  // The session attached to the physical console; none when no session is.
  virtual std::optional<SessionId> ActiveConsoleSession() = 0;
  // Replaces `processes` with the processes that run now. Processes that have ended (zombies) are not
  // listed, nor those whose executable name cannot be read. False when the list cannot be taken.
  virtual bool ListProcesses(std::vector<ProcessEntry>& processes) = 0;
  // The executable name of process `pid`, as ListProcesses would list it; none when the process has ended
  // (also when it is a zombie) or its executable name cannot be read.
  virtual std::optional<std::u16string> ProcessExeName(int pid) = 0;
  // The session of process `pid`; none when it cannot be read or the process belongs to no session.
  virtual std::optional<SessionId> ProcessSession(int pid) = 0;
};

// The process services of the machine the program runs on.
ProcessServices& SystemProcessServices();

// What a started program's standard input, output and error are: ours (the tester's way), or the null
// device, for a tool whose output a script reads to its end: a program that outlives the tool must not hold
// that output open.
enum class LaunchStreams { kInherit, kNull };

// Starts the executable at `path` with no arguments, at normal priority, with this process's environment,
// current directory and inheritable (not close-on-exec) descriptors (standard input, output and error on
// the null device with LaunchStreams::kNull), in a session of its own so that our
// terminal's signals do not reach it. A path without a folder is looked up in PATH. False when the program
// could not be started, also when the file exists but cannot be executed.
//
// The program is our child but not watched: once it has ended, it is reaped by the next ListProcesses or
// LaunchProcess (or ReapEndedChildren), so it lingers as a zombie at most until the next process check.
bool LaunchProcess(std::u16string_view path, LaunchStreams streams = LaunchStreams::kInherit);

// Reaps the programs that LaunchProcess started and that have ended; never touches other children.
void ReapEndedChildren();

// The folder that holds this program's own executable, without a trailing separator; empty when it cannot
// be read.
std::u16string ExecutableDirectory();

// The separator between a folder and a name in a path.
#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

}  // namespace platform
