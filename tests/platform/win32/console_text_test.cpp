// Text for a console goes in as UTF-16, so that it shows every character whatever the console's code page
// ("Jürgen" must not become "JÃ¼rgen" in a console set to a Western code page).
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/standard_stream.h"
#include "platform/system_info.h"

namespace vostrel {

namespace {

// Standard output and standard error pointed at a screen buffer of this process's console, made for the
// test, and put back afterwards.
class ConsoleScreen {
 public:
  ConsoleScreen() {
    if (GetConsoleWindow() == nullptr && AllocConsole() == FALSE) return;
    buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE) return;
    saved_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    saved_error_ = GetStdHandle(STD_ERROR_HANDLE);
    saved_code_page_ = GetConsoleOutputCP();
    SetStdHandle(STD_OUTPUT_HANDLE, buffer_);
    SetStdHandle(STD_ERROR_HANDLE, buffer_);
    // A Western code page, in which the UTF-8 bytes of "ü" are two other characters.
    SetConsoleOutputCP(850);
  }
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;
  ~ConsoleScreen() {
    if (!ok()) return;
    SetStdHandle(STD_OUTPUT_HANDLE, saved_output_);
    SetStdHandle(STD_ERROR_HANDLE, saved_error_);
    SetConsoleOutputCP(saved_code_page_);
    CloseHandle(buffer_);
  }
  bool ok() const { return buffer_ != INVALID_HANDLE_VALUE; }

  // The characters of screen row `row`, trailing blanks left out.
  std::wstring Row(SHORT row) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer_, &info) == FALSE) return {};
    std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    if (ReadConsoleOutputCharacterW(buffer_, text.data(), static_cast<DWORD>(text.size()), {0, row}, &read) == FALSE) {
      return {};
    }
    text.resize(read);
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
  }

 private:
  HANDLE buffer_ = INVALID_HANDLE_VALUE;
  HANDLE saved_output_ = nullptr;
  HANDLE saved_error_ = nullptr;
  UINT saved_code_page_ = 0;
};

TEST(ConsoleTextTest, BothStandardStreamsShowUtf8TextInAConsoleAsWritten) {
  const ConsoleScreen screen;
  if (!screen.ok()) GTEST_SKIP() << "no console could be had for this process";
  ASSERT_TRUE(platform::WriteStandardOutput("J\xC3\xBCrgen \xE2\x82\xAC 5\r\n"));
  ASSERT_TRUE(
      platform::WriteStandardError("Ma\xC3\x9F"
                                   "e\r\n"));
  EXPECT_EQ(screen.Row(0), L"J\u00FCrgen \u20AC 5");
  EXPECT_EQ(screen.Row(1), L"Ma\u00DFe");
}

}  // namespace

}  // namespace vostrel
