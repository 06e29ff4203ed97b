// Program arguments on Linux: main's own bytes.
#include "platform/program_arguments.h"

namespace vostrel::platform {

ProgramArguments::ProgramArguments(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) arguments_.emplace_back(argv[i]);
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);
}

}  // namespace vostrel::platform
