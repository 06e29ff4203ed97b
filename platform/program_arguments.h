#pragma once
// The program's command-line arguments as UTF-8, for every program's main to hand on.
//
// On Linux main's arguments are the bytes that were given, UTF-8 on any usual system, and are taken as
// they stand. On Windows the C runtime hands main its arguments in the ANSI code page, which turns every
// character outside it into '?' or a look-alike (a name "Jöhn" or "日本語", a file name with them); the
// backend takes the wide command line instead and converts it to UTF-8.

#include <string>
#include <vector>

namespace vostrel::platform {

class ProgramArguments {
 public:
  // `argc` and `argv` are main's own.
  ProgramArguments(int argc, char** argv);
  ProgramArguments(const ProgramArguments&) = delete;
  ProgramArguments& operator=(const ProgramArguments&) = delete;

  // The arguments, the program's name first, as main's argc and argv: argv()[argc()] is null. They live as
  // long as this object.
  int argc() const { return static_cast<int>(arguments_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

}  // namespace vostrel::platform
