#pragma once
// The build puts every program into one folder (build/<preset>/bin): a test finds the programs it starts
// beside its own executable, whatever folder it runs from and under an emulator too.

#include <string>
#include <string_view>

#include "platform/process.h"
#include "textutil/utf_convert.h"

namespace vostrel {

inline std::string HelperProgram(std::string_view file_name) {
  std::u16string folder = platform::ExecutableDirectory();
  folder += platform::kPathSeparator;
  return WideToUtf8(folder) + std::string(file_name);
}

}  // namespace vostrel
