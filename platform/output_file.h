#pragma once
// A file that a tool writes its output into, created or emptied, for output that may hold a secret.

#include <cstdio>
#include <memory>
#include <string>

#include "platform/error.h"

namespace vostrel::platform {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` (UTF-8) for writing in binary mode: created when it is missing, emptied when it exists.
// With `owner_only` the file is readable and writable by this account alone (and the system's
// administrators where the system has them), also a file that existed with wider access: its access is
// narrowed before it is emptied, and a file this account does not own, or a symbolic link, is refused.
// Null on failure, with `error_text` telling why.
UniqueFile OpenOutputFile(const std::string& path, bool owner_only, std::string& error_text);

}  // namespace vostrel::platform
