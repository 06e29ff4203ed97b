// Program arguments on Windows: the wide command line, split as the C runtime splits it, in UTF-8.
#include "platform/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <string_view>

#include "textutil/utf_convert.h"

namespace vostrel::platform {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) {
      static_assert(sizeof(wchar_t) == sizeof(char16_t));
      arguments_.push_back(WideToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]))));
    }
    LocalFree(wide);
  } else {
    // Without memory to split the line the ANSI arguments are still better than none.
    for (int i = 0; i < argc; ++i) arguments_.emplace_back(argv[i]);
  }
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

}  // namespace vostrel::platform
