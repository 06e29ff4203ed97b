// vostreln3.exe: stands in for the companion program. It keeps its Windows file name, because the tester
// recognises the companion by it. It runs until "TapixShutDownNotifyForInstallUninstall" is signalled
// (or it is asked to stop: Ctrl+C, or SIGTERM on Linux).
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "cmdline/command_line.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/standard_stream.h"
#include "platform/stop_request.h"
#include "platform/system_info.h"
#include "platform/wait.h"
#include "services/companion_control.h"
#include "sim/console_log.h"
#include "sim/start_failure.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::string_view kProgram = "vostreln3.exe";

constexpr std::string_view kUsage =
    "usage: vostreln3.exe [--pause-on-error]\n"
    "Stands in for the companion program: runs until \"TapixShutDownNotifyForInstallUninstall\" is signalled,\n"
    "or until SIGINT or SIGTERM (Ctrl+C on Windows). One runs at a time in a session. Under\n"
    "VOSTREL_OBJECT_PREFIX it holds an event that tells the tools of the same prefix that it is theirs.\n";

constexpr vostrel::cmdline::Option kOptions[] = {{kPauseOnErrorOption, 0, "", kPauseOnErrorHelp}};

int Run(int argc, char** argv) {
  platform::UntranslatedStandardStreams();
  // The tester starts it with no arguments, its Start-menu entry with --pause-on-error.
  const vostrel::cmdline::Syntax syntax{
      .program = kProgram, .usage = kUsage, .options = kOptions, .answers_version = true};
  vostrel::cmdline::Parsed parsed;
  if (const auto status = vostrel::cmdline::ParseCommandLine(argc, argv, syntax, parsed)) return *status;
  platform::Event stop = platform::Event::CreateUnnamed(platform::ResetMode::kManual, false);
  platform::StopRequest stop_request([&stop] {
    stop.Set();
    platform::StopWaitingForStandardStreams();
  });
  if (!stop_request.IsValid()) {
    std::fprintf(stderr, "vostreln3.exe: cannot start the thread that waits for %s\n", platform::StopRequestsText());
    return 1;
  }

  // Automatic reset: one request ends one companion. The companion runs once in a session: one that finds
  // the event made already leaves it to the one that made it.
  bool existed = false;
  platform::Event shutdown = platform::Event::CreateOrOpen(GlobalObjectName(kShutdownEventName),
                                                           platform::ResetMode::kAutomatic, false, &existed);
  if (!stop.IsValid() || !shutdown.IsValid()) {
    std::fprintf(stderr, "vostreln3.exe: cannot create the shutdown event\n");
    return 1;
  }
  if (existed) {
    std::fprintf(stderr, "vostreln3.exe: another vostreln3.exe runs in this session (its shutdown event exists)\n");
    return 1;
  }
  // Under a prefix, the tools of that prefix count this companion as theirs by this event.
  const platform::Event marker = !RunsUnderObjectPrefix()
                                     ? platform::Event()
                                     : CreateNamedEvent(CompanionMarkerName(platform::CurrentProcessId()), true, false);
  LogLine(kProgram, "running (pid " + std::to_string(platform::CurrentProcessId()) + "), waiting for " +
                        WideToUtf8(kShutdownEventName));
  platform::WaitResult result;
  for (;;) {
    result = platform::WaitAny({&stop, &shutdown}, std::chrono::seconds(1));
    if (result.status != platform::WaitStatus::kTimedOut) break;
    // Its name removed from outside (a clean-up by hand), the event no longer hears requests: make it anew.
    if (shutdown.IsStillNamed()) continue;
    platform::Event fresh = CreateNamedEvent(kShutdownEventName, false, false);
    if (fresh.IsValid()) shutdown = std::move(fresh);
  }
  if (result.status != platform::WaitStatus::kSignaled) {
    LogLine(kProgram, "waiting failed; ending");
    return 1;
  }
  LogLine(kProgram, result.index == 1 ? "shutdown requested; ending" : "interrupted; ending");
  return 0;
}

}  // namespace

}  // namespace vostrel

int main(int argc, char** argv) {
  const int status = vostrel::Run(argc, argv);
  if (status != 0 && vostrel::AsksToPauseOnError(argc, argv)) vostrel::WaitForEnter();
  return status;
}
