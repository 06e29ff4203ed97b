// The application object of the headless window system. It has no screen: a program built with it would
// show nothing and wait for input that cannot come, so it says so and ends instead.
#include <cstdio>

#include "dialog/application.h"

namespace vostrel {

int RunApplication(Application& /*app*/, const char* program_path) {
  std::fprintf(stderr,
               "%s: built with the headless dialog backend, which serves the tests and shows no window; "
               "use a build with the qt backend to run it\n",
               program_path != nullptr ? program_path : "program");
  return 1;
}

}  // namespace vostrel
