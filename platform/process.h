#pragma once
// Process services: the running processes with their executable names and login sessions, the session at
// the physical console, starting a program, the folder of the running executable and the companion's folder.
//
// A session is a user's login on the machine: the programs of one desktop share it, another user's login
// (or the same user's second one) has its own. Where the system keeps no sessions apart, every process, and
// the console, reports the one session kSingleSession.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel::platform {

// A login session's identifier, as the system names it (for example "2" or "c1").
using SessionId = std::string;

// The only session there is on a machine that keeps no sessions apart.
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
  // Replaces `processes` with the processes that run now. Processes that have ended are not listed, even
  // when the system still keeps their entry, nor those whose executable name cannot be read. False when
  // the list cannot be taken.
  virtual bool ListProcesses(std::vector<ProcessEntry>& processes) = 0;
  // The executable name of process `pid`, as ListProcesses would list it; none when the process has ended
  // or its executable name cannot be read.
  virtual std::optional<std::u16string> ProcessExeName(int pid) = 0;
  // The session of process `pid`; none when it cannot be read or the process belongs to no session.
  virtual std::optional<SessionId> ProcessSession(int pid) = 0;
};

// The process services of the machine the program runs on.
ProcessServices& SystemProcessServices();

// The full path of process `pid`'s executable file; none when the process has ended or the path cannot be
// read (another account's process).
std::optional<std::u16string> ProcessExecutablePath(int pid);

// What a started program's standard input, output and error are: ours (the tester's way), or the null
// device, for a tool whose output a script reads to its end: a program that outlives the tool must not hold
// that output open.
enum class LaunchStreams { kInherit, kNull };

// Starts the executable at `path` with no arguments, at normal priority, with this process's environment
// and current directory, and its standard input, output and error (or the null device for them with
// LaunchStreams::kNull). The program runs apart from our console or terminal, so that an interrupt meant
// for us does not end it. A path without a folder is looked up in PATH. False when the program could not be
// started, also when the file exists but cannot be executed.
//
// The program is not watched: what the system keeps of it once it has ended is let go by the next
// ListProcesses or LaunchProcess (or ReapEndedChildren), so it stays at most until the next process check.
bool LaunchProcess(std::u16string_view path, LaunchStreams streams = LaunchStreams::kInherit);

// Lets go of the programs that LaunchProcess started and that have ended; never touches other programs
// this process started.
void ReapEndedChildren();

// The folder that holds this program's own executable, without a trailing separator; empty when it cannot
// be read.
std::u16string ExecutableDirectory();

// The folder the driver's companion program is started from. On Windows the driver's package installs the
// companion into the 32-bit system folder of a 64-bit system (GetSystemWow64DirectoryW); where there is no
// such package, the companion is built and installed beside this program, and this is its own folder.
// Empty when it cannot be read: the companion's bare file name is then looked up as the system does.
std::u16string CompanionFolder();

// The separator between a folder and a name in a path, as the backend's system writes it.
extern const char16_t kPathSeparator;

}  // namespace vostrel::platform
