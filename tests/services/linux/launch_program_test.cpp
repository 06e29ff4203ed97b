// Program start on Linux (what the started program inherits: descriptors, priority, streams; that it is
// reaped), the program's own folder, and the process services against /proc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "services/companion_control.h"
#include "tests/support/wait_until.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using platform::ProcessEntry;

std::map<std::string, std::string> ReadProbeOutput(const std::filesystem::path& file) {
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends while we look has no stat any more: the read fails, and that one is skipped.
    std::string text;
    try {
      std::ifstream stat(entry.path() / "stat");
      text.assign(std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
      continue;
    }
    const std::size_t paren = text.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(text.substr(paren + 2));
    char state = 0;
    int ppid = 0;
    fields >> state >> ppid;
    if (ppid == getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}

class LaunchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vostrel-launch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    probe_ = Utf8ToWide(
        (std::filesystem::path(WideToUtf8(platform::ExecutableDirectory())) / "vostrel-launch-probe").string());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::u16string probe_;
};

TEST_F(LaunchProgramTest, StartsWithNoArgumentsAndTheToolsEnvironmentFolderAndDescriptors) {
  const std::filesystem::path out = dir_ / "probe.txt";
  setenv("VOSTREL_PROBE_OUT", out.c_str(), 1);
  setenv("VOSTREL_PROBE_TOKEN", "token-42", 1);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // inheritable on purpose
  setenv("VOSTREL_PROBE_FD", std::to_string(fds[1]).c_str(), 1);
  const std::filesystem::path old_cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);

  const int result = LaunchProgram(probe_);
  std::filesystem::current_path(old_cwd);
  close(fds[0]);
  close(fds[1]);
  ASSERT_EQ(result, 0);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));

  const auto values = ReadProbeOutput(out);
  EXPECT_EQ(values.at("argc"), "1");
  EXPECT_EQ(std::filesystem::path(values.at("cwd")), std::filesystem::canonical(dir_));
  EXPECT_EQ(values.at("token"), "token-42");
  EXPECT_EQ(values.at("fd_open"), "1");
  // Normal priority: niceness 0, also when the tool runs niced, as far as the system lets a process raise
  // its priority back (root may; others only within their limit).
  errno = 0;
  const int own_nice = getpriority(PRIO_PROCESS, 0);
  if (own_nice == 0 || geteuid() == 0) {
    EXPECT_EQ(values.at("nice"), "0");
  }
}

// A program started for a script's command gets the null device as its output, whatever ours is; the
// tester's start leaves the streams as they are.
TEST_F(LaunchProgramTest, StreamsAreInheritedOrTheNullDevice) {
  const std::filesystem::path out = dir_ / "probe.txt";
  setenv("VOSTREL_PROBE_OUT", out.c_str(), 1);
  // Our own standard output is a pipe for the time of the launches, so that it is never the null device.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(dup2(fds[1], 1), 1);
  for (const auto& [streams, expected] :
       {std::pair{platform::LaunchStreams::kInherit, "0"}, std::pair{platform::LaunchStreams::kNull, "1"}}) {
    std::filesystem::remove(out);
    ASSERT_EQ(LaunchProgram(probe_, streams), 0);
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(ReadProbeOutput(out).at("stdout_null"), expected);
  }
  dup2(saved, 1);
  close(saved);
  close(fds[0]);
  close(fds[1]);
}

TEST_F(LaunchProgramTest, CloseOnExecDescriptorsStayBehind) {
  const std::filesystem::path out = dir_ / "probe.txt";
  setenv("VOSTREL_PROBE_OUT", out.c_str(), 1);
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  setenv("VOSTREL_PROBE_FD", std::to_string(fds[1]).c_str(), 1);
  const int result = LaunchProgram(probe_);
  close(fds[0]);
  close(fds[1]);
  ASSERT_EQ(result, 0);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
  EXPECT_EQ(ReadProbeOutput(out).at("fd_open"), "0");
}

TEST_F(LaunchProgramTest, AStartedProgramThatEndedIsReapedAndNotRunning) {
  const std::filesystem::path out = dir_ / "probe.txt";
  setenv("VOSTREL_PROBE_OUT", out.c_str(), 1);
  ASSERT_EQ(LaunchProgram(probe_), 0);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
  // Each process check reaps what has ended; the probe must neither stay our zombie nor count as running.
  EXPECT_TRUE(
      WaitUntil([&] { return !IsProcessRunningInConsoleSession(u"vostrel-launch-probe") && ZombieChildren() == 0; }));
}

TEST_F(LaunchProgramTest, FailsForPathsThatCannotStart) {
  const std::filesystem::path not_executable = dir_ / "plain.txt";
  std::ofstream(not_executable) << "not a program";
  const std::u16string too_long = u"/" + std::u16string(496, u'a');  // 497 characters
  const std::u16string cases[] = {
      Utf8ToWide((dir_ / "missing").string()),
      Utf8ToWide(not_executable.string()),
      Utf8ToWide(dir_.string()),
      u"",
      std::u16string(u"/bin/true\0x", 11),
      too_long,
      u"vostrel-no-such-program-in-path",
  };
  for (const std::u16string& path : cases) EXPECT_EQ(LaunchProgram(path), -1) << WideToUtf8(path);
  EXPECT_EQ(ZombieChildren(), 0);
}

TEST_F(LaunchProgramTest, TheLongestPathThatFitsTheCommandLineIsTried) {
  // 496 characters: quotes, space and terminator make exactly 500. The file does not exist, so the start
  // fails, but for that reason and not for the length: a real file of that length starts.
  constexpr std::size_t kLongest = 496;
  std::string folder = dir_.string();
  while (kLongest - folder.size() > 101) folder += "/" + std::string(100, 'd');
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/" + std::string(kLongest - folder.size() - 1, 'p');
  ASSERT_EQ(file.size(), kLongest);
  std::filesystem::copy_file(WideToUtf8(probe_), file);
  const std::filesystem::path out = dir_ / "probe.txt";
  setenv("VOSTREL_PROBE_OUT", out.c_str(), 1);
  EXPECT_EQ(LaunchProgram(Utf8ToWide(file)), 0);
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
  EXPECT_EQ(LaunchProgram(Utf8ToWide(file + "q")), -1);
}

TEST(ExecutableDirectoryTest, IsTheFolderOfTheRunningProgram) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(WideToUtf8(platform::ExecutableDirectory()), self.parent_path().string());
}

TEST(SystemProcessServicesTest, ListsThisProcessWithItsNameAndSession) {
  platform::ProcessServices& services = platform::SystemProcessServices();
  std::vector<ProcessEntry> processes;
  ASSERT_TRUE(services.ListProcesses(processes));
  const std::u16string own_name = Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").filename().string());
  bool found = false;
  for (const ProcessEntry& p : processes) {
    if (p.pid == getpid()) found = p.exe_name == own_name;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(services.ProcessExeName(getpid()), own_name);
  EXPECT_EQ(services.ProcessExeName(0), std::nullopt);
  EXPECT_EQ(services.ProcessExeName(-1), std::nullopt);
  // Whether this process counts depends on where the test runs: at the console, in a remote session, or
  // on a machine without sessions. The check must agree with the session it reads.
  const bool at_console = services.ProcessSession(getpid()) && services.ActiveConsoleSession() &&
                          *services.ProcessSession(getpid()) == *services.ActiveConsoleSession();
  EXPECT_EQ(IsProcessRunningInConsoleSession(own_name), at_console);
  EXPECT_EQ(IsProcessRunningInConsoleSession(u"no-such-program-vostrel.exe"), false);
}

TEST(SystemProcessServicesTest, AZombieIsNotListedAndHasNoName) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // Not reaped yet: wait until the system shows it as a zombie.
  const std::string stat_path = "/proc/" + std::to_string(child) + "/stat";
  ASSERT_TRUE(WaitUntil([&] {
    std::ifstream stat(stat_path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t paren = text.rfind(')');
    return paren != std::string::npos && text.size() > paren + 2 && text[paren + 2] == 'Z';
  }));
  std::vector<ProcessEntry> processes;
  ASSERT_TRUE(platform::SystemProcessServices().ListProcesses(processes));
  for (const ProcessEntry& p : processes) EXPECT_NE(p.pid, child);
  EXPECT_EQ(platform::SystemProcessServices().ProcessExeName(child), std::nullopt);
  // Not ours to reap for the process services: it was not started by LaunchProcess.
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), child);
}

}  // namespace

}  // namespace vostrel
