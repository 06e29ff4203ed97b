// Where the tester starts the companion on Windows: from the 32-bit system folder, where the driver's
// package installs the real one, with its quoted path and one blank as the command line; the bare file
// name when that folder cannot be read.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/process.h"
#include "platform/win32/spawn.h"
#include "services/companion_control.h"
#include "tests/support/helper_program.h"
#include "tests/support/isolated_objects.h"
#include "tests/support/wait_until.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using namespace std::chrono_literals;

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string Narrow16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

std::wstring Lower(std::wstring text) {
  std::ranges::transform(text, text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

std::wstring SystemWow64Folder() {
  wchar_t folder[MAX_PATH] = {};
  return GetSystemWow64DirectoryW(folder, MAX_PATH) != 0 ? std::wstring(folder) : std::wstring();
}

TEST(Win32CompanionStartTest, FolderIsTheSystemsWow64Folder) {
  const std::wstring folder = SystemWow64Folder();
  ASSERT_FALSE(folder.empty()) << "a 64-bit system has a 32-bit system folder";
  EXPECT_EQ(Wide(platform::CompanionFolder()), folder);
  // The test prefix is a 64-bit one with Wine's layout.
  EXPECT_EQ(Lower(folder), L"c:\\windows\\syswow64");
  EXPECT_EQ(Wide(CompanionPath()), folder + L"\\vostreln3.exe");
}

TEST(Win32CompanionStartTest, CommandLineIsTheQuotedPathAndOneBlank) {
  const std::wstring system = SystemWow64Folder();
  const struct {
    const char* what;
    std::wstring folder;
    std::wstring command_line;
  } cases[] = {
      {"the 32-bit system folder", system, L"\"" + system + L"\\vostreln3.exe\" "},
      {"a folder that ends in a separator", L"C:\\Windows\\SysWOW64\\", L"\"C:\\Windows\\SysWOW64\\vostreln3.exe\" "},
      {"a folder with a forward slash at its end", L"C:/Windows/SysWOW64/", L"\"C:/Windows/SysWOW64/vostreln3.exe\" "},
      // The folder could not be read: the system looks for the bare name in its own search order.
      {"no folder", L"", L"\"vostreln3.exe\" "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::win32::ProgramCommandLine(Wide(CompanionPath(Narrow16(c.folder)))), c.command_line) << c.what;
  }
}

// A fresh folder under the system's temporary folder, removed with what it holds.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp, length) + L"vostrel companion " + std::to_wstring(GetCurrentProcessId());
    created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    for (const wchar_t* file : {L"\\vostreln3.exe", L"\\started"}) DeleteFileW((path_ + file).c_str());
    RemoveDirectoryW(path_.c_str());
  }
  bool created() const { return created_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  bool created_ = false;
};

TEST(Win32CompanionStartTest, TheStartedProgramGetsThatCommandLine) {
  // The platform tests' probe, under the companion's name, writes down the command line it was given.
  TempFolder folder;
  ASSERT_TRUE(folder.created());
  const std::wstring probe = Wide(Utf8ToWide(HelperProgram("vostrel_win32_probe.exe")));
  ASSERT_TRUE(CopyFileW(probe.c_str(), (folder.path() + L"\\vostreln3.exe").c_str(), FALSE)) << GetLastError();

  ASSERT_EQ(LaunchProgram(CompanionPath(Narrow16(folder.path()))), 0);
  std::string command_line;
  ASSERT_TRUE(WaitUntil([&] {
    std::ifstream in((folder.path() + L"\\started").c_str(), std::ios::binary);
    command_line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !command_line.empty();
  }));
  EXPECT_EQ(command_line, "\"" + WideToUtf8(Narrow16(folder.path())) + "\\vostreln3.exe\" ");
  // The probe ends as soon as it has written; its file is let go before the folder goes.
  ASSERT_TRUE(WaitUntil([] { return !IsProcessRunningInConsoleSession(kCompanionExeName); }));
  std::this_thread::sleep_for(200ms);
}

using Win32SystemCompanionTest = IsolatedObjectsTest;

TEST_F(Win32SystemCompanionTest, StartRunsTheCompanionInTheSystemFolder) {
  // The test fixture put the simulated companion where the driver's package puts the real one.
  ASSERT_FALSE(IsProcessRunningInConsoleSession(kCompanionExeName)) << "a vostreln3.exe outside this test runs";
  StartCompanion();
  int pid = 0;
  ASSERT_TRUE(WaitUntil([&pid] {
    return (pid = FindProcessInConsoleSession(kCompanionExeName, platform::SystemProcessServices())) != 0;
  })) << "no companion started from "
      << WideToUtf8(CompanionPath());

  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(process, nullptr);
  wchar_t image[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  EXPECT_TRUE(QueryFullProcessImageNameW(process, 0, image, &size));
  CloseHandle(process);
  EXPECT_EQ(Lower(image), Lower(SystemWow64Folder() + L"\\vostreln3.exe"));

  // The process runs before it listens: ask once its shutdown event exists.
  ASSERT_TRUE(WaitUntil([] { return OpenNamedEvent(kShutdownEventName).IsValid(); }));
  RequestCompanionShutdown();
  EXPECT_TRUE(WaitUntil([] { return !IsProcessRunningInConsoleSession(kCompanionExeName); }));
}

}  // namespace

}  // namespace vostrel
