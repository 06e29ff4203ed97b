#include "ctl/vostrelctl.h"
#include "platform/system_info.h"

int main(int argc, char** argv) {
  // The same bytes on every system: a record's report carries its own "\r\n".
  platform::UntranslatedStandardStreams();
  return ExitCode(RunVostrelRead(argc, argv));
}
