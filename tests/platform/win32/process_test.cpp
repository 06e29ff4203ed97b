// Processes on Windows: starting a program from a folder with blanks, the command line each argument
// travels on, stop requests made before the child listens, and the own process in the console session.
#include "platform/process.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_info.h"
#include "tests/support/child_process.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

std::u16string ProbePath() { return platform::ExecutableDirectory() + u"\\vostrel_win32_probe.exe"; }

// A fresh folder with blanks in its name under the system's temporary folder, removed with what it holds.
class FolderWithBlanks {
 public:
  FolderWithBlanks() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp, length) + L"vostrel probe " + std::to_wstring(GetCurrentProcessId()) + L" " +
            std::to_wstring(GetTickCount64());
    created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
  }
  FolderWithBlanks(const FolderWithBlanks&) = delete;
  FolderWithBlanks& operator=(const FolderWithBlanks&) = delete;
  ~FolderWithBlanks() {
    for (const wchar_t* file : {L"\\probe copy.exe", L"\\started"}) DeleteFileW((path_ + file).c_str());
    RemoveDirectoryW(path_.c_str());
  }
  bool created() const { return created_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  bool created_ = false;
};

// The contents of `file` once it exists and is complete (written by another process); empty after 20 s.
std::string AwaitFile(const std::wstring& file) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(file.c_str(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty()) return text;
    std::this_thread::sleep_for(20ms);
  }
  return {};
}

TEST(Win32LaunchProcessTest, StartsAProgramFromAFolderWithBlanksAsOneQuotedPath) {
  for (const auto streams : {platform::LaunchStreams::kInherit, platform::LaunchStreams::kNull}) {
    SCOPED_TRACE(streams == platform::LaunchStreams::kNull ? "null streams" : "own streams");
    FolderWithBlanks folder;
    ASSERT_TRUE(folder.created());
    const std::wstring program = folder.path() + L"\\probe copy.exe";
    ASSERT_TRUE(CopyFileW(Wide(ProbePath()).c_str(), program.c_str(), TRUE)) << GetLastError();

    ASSERT_TRUE(platform::LaunchProcess(std::u16string(program.begin(), program.end()), streams));
    // The probe writes its command line beside itself: the folder it found is the one with blanks.
    const std::string command_line = AwaitFile(folder.path() + L"\\started");
    EXPECT_EQ(command_line, "\"" + WideToUtf8(std::u16string(program.begin(), program.end())) + "\" ");
    // Give the probe time to end and let go of its file before the folder goes.
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_FALSE(platform::LaunchProcess(u"C:\\no such folder\\no such program.exe"));
  EXPECT_FALSE(platform::LaunchProcess(u""));
}

TEST(Win32ChildProcessTest, EveryArgumentArrivesAsGiven) {
  const std::vector<std::string> args = {
      "plain",
      "two words",
      "",
      "quote\"inside",
      "trailing\\",
      "trailing two\\\\",
      "\\\"backslash quote",
      "tab\there",
      "C:\\some folder\\file.txt",
  };
  std::vector<std::string> command = {"echo"};
  command.insert(command.end(), args.begin(), args.end());
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start(WideToUtf8(ProbePath()), command, platform::kNoInput));
  for (const std::string& expected : args) {
    std::string line;
    ASSERT_TRUE(child.ReadLine(line, 20s));
    EXPECT_EQ(line, expected) << "the line end, CR included, is not part of the line";
  }
  std::string line;
  ASSERT_TRUE(child.ReadLine(line, 20s));
  EXPECT_EQ(line, "end");
  EXPECT_FALSE(child.ReadLine(line, 20s)) << "end of output";
  EXPECT_EQ(child.Wait(), 0);
}

TEST(Win32ChildProcessTest, StopRequestsReachTheChildAndHardKillsGiveTheirExitCode) {
  const struct {
    const char* what;
    bool before_ready;  // the request is made before the child listens
    bool kill;
    int exit_code;
  } cases[] = {
      {"stop while it listens", false, false, 0},
      {"stop before it listens", true, false, 0},
      {"hard kill", false, true, platform::kKilledExitCode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ChildProcess child;
    ASSERT_TRUE(child.Start(WideToUtf8(ProbePath()), {"wait-stop"}, platform::kNoInput));
    EXPECT_NE(child.id(), 0);
    if (c.before_ready) {
      ASSERT_TRUE(child.RequestStop());
    }
    std::string line;
    ASSERT_TRUE(child.ReadLine(line, 20s));
    ASSERT_EQ(line, "ready");
    if (c.kill) {
      child.KillHard();
    } else {
      if (!c.before_ready) {
        ASSERT_TRUE(child.RequestStop());
      }
      ASSERT_TRUE(child.ReadLine(line, 20s));
      EXPECT_EQ(line, "stopped");
    }
    EXPECT_TRUE(child.WaitForEnd(20s));
    EXPECT_EQ(child.Wait(), c.exit_code);
    EXPECT_EQ(child.id(), 0);
  }
}

TEST(Win32ProcessServicesTest, OwnProcessIsListedInTheConsoleSession) {
  platform::ProcessServices& services = platform::SystemProcessServices();
  const int own = platform::CurrentProcessId();
  const std::u16string own_name = u"platform_win32_test.exe";

  std::vector<platform::ProcessEntry> processes;
  ASSERT_TRUE(services.ListProcesses(processes));
  const auto found = std::find_if(processes.begin(), processes.end(), [own](const auto& p) { return p.pid == own; });
  ASSERT_NE(found, processes.end());
  EXPECT_EQ(found->exe_name, own_name);
  EXPECT_EQ(services.ProcessExeName(own), own_name);

  const auto console = services.ActiveConsoleSession();
  ASSERT_TRUE(console.has_value());
  EXPECT_EQ(services.ProcessSession(own), console);

  // A child that has ended is gone from every answer, though its id was valid a moment ago.
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start(WideToUtf8(ProbePath()), {"echo"}, platform::kNoInput));
  const int pid = child.id();
  EXPECT_EQ(services.ProcessExeName(pid), u"vostrel_win32_probe.exe");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(services.ProcessExeName(pid), std::nullopt);
  EXPECT_EQ(services.ProcessExeName(0), std::nullopt);
}

}  // namespace

}  // namespace vostrel
