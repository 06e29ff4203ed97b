// Process services on Linux: /proc for the process list, sd-login for sessions, fork and exec to start.
//
// A session is a login session of systemd-logind; the console session is the active session of seat0.
// Where no login manager runs (containers, CI, machines booted without systemd) every process, and the
// console, reports kSingleSession.
//
// A process that has ended but not been reaped (a zombie) has let go of its executable: it reads as ended.
//
// LaunchProcess forks and execs: the program gets our inheritable (not close-on-exec) descriptors and a
// session of its own (setsid), so that our terminal's signals do not reach it. It is our child but not
// watched: once it has ended it is reaped by the next ListProcesses or LaunchProcess (or
// ReapEndedChildren), so it lingers as a zombie at most until the next process check.
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/sd_login.h"
#include "platform/linux/unique_fd.h"
#include "textutil/utf_convert.h"

extern char** environ;

namespace vostrel::platform {

const char16_t kPathSeparator = u'/';

namespace {

// Frees what sd-login hands out with malloc.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// True when systemd-logind manages seats here. Without it (containers, CI, no systemd) there is only one
// session; nor where libsystemd cannot be loaded (said once).
bool HasLoginManager() {
  if (!SystemdBooted()) return false;
  const SdLoginFunctions* sd_login = SdLogin();
  if (sd_login == nullptr) return false;
  char** seats = nullptr;
  const int count = sd_login->get_seats(&seats);
  bool has_seat0 = false;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(seats[i], "seat0") == 0) has_seat0 = true;
    std::free(seats[i]);
  }
  std::free(seats);
  return has_seat0;
}

// Reads a symbolic link whole; empty when it cannot be read.
std::string ReadLink(const std::string& link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlink(link.c_str(), target.data(), target.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The executable's path of the process whose /proc folder is `pid_text`; empty when it cannot be read.
std::string ExePathOf(const std::string& pid_text) {
  std::string exe = ReadLink("/proc/" + pid_text + "/exe");
  // A running program whose file was replaced or removed (an update) still runs.
  constexpr std::string_view kDeleted = " (deleted)";
  if (exe.size() > kDeleted.size() && exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
  return exe;
}

// The executable file name of the process whose /proc folder is `pid_text`. The exe link is the one read
// per process: a process that has ended (a zombie, not yet reaped) has let go of its memory and with it of
// its executable, so its link reads as missing, like a kernel thread's or that of another user's process we
// may not inspect.
std::optional<std::u16string> ExeNameOf(const std::string& pid_text) {
  const std::string exe = ExePathOf(pid_text);
  if (exe.empty()) return std::nullopt;
  const std::size_t slash = exe.rfind('/');
  return Utf8ToWide(slash == std::string::npos ? exe : exe.substr(slash + 1));
}

bool IsDigits(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

class LinuxProcessServices final : public ProcessServices {
 public:
  std::optional<SessionId> ActiveConsoleSession() override {
    if (!HasLoginManager()) return SessionId(kSingleSession);
    char* session = nullptr;
    if (SdLogin()->seat_get_active("seat0", &session, nullptr) < 0 || session == nullptr) return std::nullopt;
    const std::unique_ptr<char, FreeDeleter> owner(session);
    return SessionId(session);
  }

  bool ListProcesses(std::vector<ProcessEntry>& processes) override {
    processes.clear();
    // A program we started and that has ended leaves the list now rather than lingering as our zombie.
    ReapEndedChildren();
    DIR* dir = opendir("/proc");  // glibc opens it close-on-exec
    if (dir == nullptr) return false;
    while (const dirent* entry = readdir(dir)) {
      if (!IsDigits(entry->d_name)) continue;
      std::optional<std::u16string> exe_name = ExeNameOf(entry->d_name);
      if (!exe_name) continue;
      ProcessEntry process;
      process.pid = std::atoi(entry->d_name);
      process.exe_name = std::move(*exe_name);
      processes.push_back(std::move(process));
    }
    closedir(dir);
    return true;
  }

  std::optional<std::u16string> ProcessExeName(int pid) override {
    if (pid <= 0) return std::nullopt;
    return ExeNameOf(std::to_string(pid));
  }

  std::optional<SessionId> ProcessSession(int pid) override {
    if (pid <= 0) return std::nullopt;
    if (!HasLoginManager()) {
      struct stat info {};
      if (stat(("/proc/" + std::to_string(pid)).c_str(), &info) != 0) return std::nullopt;
      return SessionId(kSingleSession);
    }
    char* session = nullptr;
    if (SdLogin()->pid_get_session(static_cast<pid_t>(pid), &session) < 0 || session == nullptr) return std::nullopt;
    const std::unique_ptr<char, FreeDeleter> owner(session);
    return SessionId(session);
  }
};

// Finds a bare program name in PATH, as the shell would; empty when no executable file of that name is
// found.
std::string SearchPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = dirs.find(':', begin);
    std::string dir = dirs.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (dir.empty()) dir = ".";
    std::string candidate = dir;
    candidate += '/';
    candidate += name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string::npos) return {};
    begin = end + 1;
  }
}

// Writes errno to the status pipe and ends the forked child. Only async-signal-safe calls: the parent
// may run other threads, whose locks the child has copied in whatever state they were.
[[noreturn]] void FailChild(int status_fd) {
  const int error = errno;
  [[maybe_unused]] const ssize_t n = write(status_fd, &error, sizeof error);
  _exit(127);
}

// The programs that LaunchProcess started and that have not been reaped yet.
std::mutex& ChildrenMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<pid_t>& Children() {
  static std::vector<pid_t> children;
  return children;
}

}  // namespace

ProcessServices& SystemProcessServices() {
  static LinuxProcessServices services;
  return services;
}

std::optional<std::u16string> ProcessExecutablePath(int pid) {
  if (pid <= 0) return std::nullopt;
  const std::string exe = ExePathOf(std::to_string(pid));
  if (exe.empty()) return std::nullopt;
  return Utf8ToWide(exe);
}

bool LaunchProcess(std::u16string_view path, LaunchStreams streams) {
  ReapEndedChildren();
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return false;
  std::string file = WideToUtf8(path);
  if (file.find('/') == std::string::npos) {
    file = SearchPath(file);
    if (file.empty()) return false;
  }
  char* const argv[] = {file.data(), nullptr};

  // The child reports a failed exec through this pipe; a successful exec closes it unwritten.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const linux_backend::UniqueFd status_read(fds[0]);
  linux_backend::UniqueFd status_write(fds[1]);

  sigset_t no_signals;
  sigemptyset(&no_signals);

  // Holding the lock across the fork keeps ReapEndedChildren on another thread from reaping the child
  // before it is on the list.
  const std::lock_guard lock(ChildrenMutex());
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Detach from our terminal's job control: a Ctrl+C meant for the tool must not end the program.
    setsid();
    sigprocmask(SIG_SETMASK, &no_signals, nullptr);
    signal(SIGPIPE, SIG_DFL);
    // Normal priority, whatever niceness the tool runs at (when the system allows raising it back).
    setpriority(PRIO_PROCESS, 0, 0);
    if (streams == LaunchStreams::kNull) {
      const int null = open("/dev/null", O_RDWR);
      if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) FailChild(fds[1]);
      if (null > 2) close(null);
    }
    execve(argv[0], argv, environ);
    FailChild(fds[1]);
  }
  status_write.Reset();

  int child_error = 0;
  ssize_t n = 0;
  do {
    n = read(status_read.get(), &child_error, sizeof child_error);
  } while (n < 0 && errno == EINTR);
  if (n != 0) {
    // The exec failed and the child has ended already.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return false;
  }
  Children().push_back(child);
  return true;
}

void ReapEndedChildren() {
  const std::lock_guard lock(ChildrenMutex());
  std::erase_if(Children(), [](pid_t pid) {
    const pid_t result = waitpid(pid, nullptr, WNOHANG);
    return result == pid || (result < 0 && errno == ECHILD);
  });
}

std::u16string ExecutableDirectory() {
  const std::string exe = ReadLink("/proc/self/exe");
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return Utf8ToWide(slash == 0 ? std::string("/") : exe.substr(0, slash));
}

// No driver package installs a companion here: it comes with this program, into the same folder.
std::u16string CompanionFolder() { return ExecutableDirectory(); }

}  // namespace vostrel::platform
