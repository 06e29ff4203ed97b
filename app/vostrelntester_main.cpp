// The tester takes no options: only the program's own path is passed on. --help, --version and a usage
// error answer on the standard streams and never open the dialog.
#include "app/vostrelntester_app.h"
#include "cmdline/command_line.h"
#include "platform/program_arguments.h"
#include "platform/system_info.h"

namespace {

constexpr std::string_view kUsage =
    "usage: vostrelntester\n"
    "Shows the login record the telephony driver publishes, refreshes it on the driver's notice, and drives\n"
    "the driver and its companion program vostreln3.exe from its buttons.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace vostrel;
  // What it prints (--help, --version, a usage error) has the same bytes on every system, as the tools'.
  platform::UntranslatedStandardStreams();
  // The arguments and the own path in UTF-8 on every system.
  platform::ProgramArguments arguments(argc, argv);
  const vostrel::cmdline::Syntax syntax{
      .program = "vostrelntester", .usage = kUsage, .options = {}, .answers_version = true};
  vostrel::cmdline::Parsed parsed;
  if (const auto status = vostrel::cmdline::ParseCommandLine(arguments.argc(), arguments.argv(), syntax, parsed)) {
    return *status;
  }
  return RunApplication(theApp, arguments.argv()[0]);
}
