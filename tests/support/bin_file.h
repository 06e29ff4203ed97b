#pragma once
// The programs a test starts live in the common bin folder beside the test executable.

#include <filesystem>
#include <string>

#include "platform/process.h"
#include "textutil/utf_convert.h"

namespace vostrel {

inline std::string BinFile(const char* name) {
  return (std::filesystem::path(WideToUtf8(platform::ExecutableDirectory())) / name).string();
}

}  // namespace vostrel
