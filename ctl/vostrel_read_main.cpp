#include "ctl/vostrelctl.h"
#include "platform/program_arguments.h"
#include "platform/system_info.h"

int main(int argc, char** argv) {
  using namespace vostrel;
  // The same bytes on every system: a record's report carries its own "\r\n".
  platform::UntranslatedStandardStreams();
  // UTF-8 arguments on every system.
  platform::ProgramArguments arguments(argc, argv);
  return ExitCode(RunVostrelRead(arguments.argc(), arguments.argv()));
}
