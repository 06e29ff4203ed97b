// A small program that the Windows-only platform tests start, and that tells them what it was given.
//
//   (no arguments)   writes its command line, UTF-8, to the file "started" in its own folder, and ends
//   echo ARG...      prints each argument as the system's parser reads it, one per line, then "end"
//   wait-stop        prints "ready" once it listens for stop requests, "stopped" when one arrives, ends 0
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/process.h"
#include "platform/stop_request.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

std::u16string FromWide(const wchar_t* text) {
  std::u16string out;
  for (; *text != L'\0'; ++text) out += static_cast<char16_t>(*text);
  return out;
}

int WriteStarted() {
  const std::u16string file = platform::ExecutableDirectory() + u"\\started";
  std::wstring path(file.begin(), file.end());
  std::ofstream out(path.c_str(), std::ios::binary);
  out << WideToUtf8(FromWide(GetCommandLineW()));
  return out ? 0 : 1;
}

int WaitForStop() {
  const HANDLE stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  platform::StopRequest request([stopped] { SetEvent(stopped); });
  if (!request.IsValid()) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  WaitForSingleObject(stopped, INFINITE);
  std::printf("stopped\n");
  std::fflush(stdout);
  CloseHandle(stopped);
  return 0;
}

}  // namespace

}  // namespace vostrel

int main() {
  using namespace vostrel;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return 3;
  const std::wstring command = argc > 1 ? argv[1] : L"";
  int result = 64;
  if (argc == 1) {
    result = WriteStarted();
  } else if (command == L"echo") {
    for (int i = 2; i < argc; ++i) std::printf("%s\n", WideToUtf8(FromWide(argv[i])).c_str());
    std::printf("end\n");
    result = 0;
  } else if (command == L"wait-stop") {
    result = WaitForStop();
  }
  LocalFree(argv);
  return result;
}
