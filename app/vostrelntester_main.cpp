// The tester takes no command line: only the program's own path is passed on.
#include "app/vostrelntester_app.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
  using namespace vostrel;
  // The own path in UTF-8 on every system.
  platform::ProgramArguments arguments(argc, argv);
  return RunApplication(theApp, arguments.argv()[0]);
}
