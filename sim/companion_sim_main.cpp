// vostreln3.exe: stands in for the companion program. It keeps its Windows file name, because the tester
// recognises the companion by it. It runs until "TapixShutDownNotifyForInstallUninstall" is signalled
// (or it is asked to stop: Ctrl+C, or SIGTERM on Linux).
#include <cstdio>
#include <string>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/stop_request.h"
#include "platform/system_info.h"
#include "platform/wait.h"
#include "sim/console_log.h"
#include "textutil/utf_convert.h"

namespace {
constexpr std::string_view kProgram = "vostreln3.exe";
}

int main() {
  platform::UntranslatedStandardStreams();
  platform::Event stop = platform::Event::CreateUnnamed(platform::ResetMode::kManual, false);
  platform::StopRequest stop_request([&stop] { stop.Set(); });
  if (!stop_request.IsValid()) {
    std::fprintf(stderr, "vostreln3.exe: cannot start the thread that waits for SIGINT and SIGTERM\n");
    return 1;
  }

  // Automatic reset: one request ends one companion.
  platform::Event shutdown = CreateNamedEvent(kShutdownEventName, false, false);
  if (!stop.IsValid() || !shutdown.IsValid()) {
    std::fprintf(stderr, "vostreln3.exe: cannot create the shutdown event\n");
    return 1;
  }
  LogLine(kProgram, "running (pid " + std::to_string(platform::CurrentProcessId()) + "), waiting for " +
                        WideToUtf8(kShutdownEventName));
  const platform::WaitResult result = platform::WaitAny({&stop, &shutdown});
  if (result.status != platform::WaitStatus::kSignaled) {
    LogLine(kProgram, "waiting failed; ending");
    return 1;
  }
  LogLine(kProgram, result.index == 1 ? "shutdown requested; ending" : "interrupted; ending");
  return 0;
}
