// The checks of the companion: it runs in the console session, from the folder the tester starts it from,
// and, only when asked, it ends on the shutdown event.
#include <algorithm>
#include <chrono>
#include <thread>

#include "ctl/check.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/process.h"
#include "services/companion_control.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using Clock = std::chrono::steady_clock;

// How often CheckCompanionShutdown checks whether the process has gone.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Folds only ASCII A to Z and needs equal lengths: "Comp.EXE" matches "comp.exe", while non-ASCII
// letters must match exactly.
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; };
  return std::ranges::equal(a, b, [&lower](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

std::string Companion() { return WideToUtf8(kCompanionExeName); }

}  // namespace

CheckResult CheckCompanionRunning(CheckContext& context) {
  platform::ProcessServices& services = platform::SystemProcessServices();
  // Under an object prefix only this run's companion counts, as for the dialog.
  context.companion_pid = FindCompanionOfThisRun();
  const std::optional<platform::SessionId> console = services.ActiveConsoleSession();
  if (context.companion_pid != 0) {
    // The console session may be unknown, and "?" keeps the evidence readable.
    return Pass(Companion() + " runs in the console session " + console.value_or("?") + " (pid " +
                std::to_string(context.companion_pid) + ")");
  }
  // One in another session only is a companion the tester does not see.
  std::vector<platform::ProcessEntry> processes;
  services.ListProcesses(processes);
  // Reached only when FindCompanionOfThisRun found nothing. A matching process that counts for
  // this run turns the result from skip into fail.
  const auto elsewhere = std::ranges::find_if(processes, [](const platform::ProcessEntry& process) {
    return SameNameIgnoringCase(process.exe_name, kCompanionExeName) && CountsForThisRun(process.pid);
  });
  if (elsewhere == processes.end()) return Skip("no " + Companion() + " runs");
  const std::optional<platform::SessionId> session = services.ProcessSession(elsewhere->pid);
  return Fail(Companion() + " (pid " + std::to_string(elsewhere->pid) + ") runs in session " +
              session.value_or("unknown") + ", not in the console session " + console.value_or("(none is attached)"));
}

CheckResult CheckCompanionFolder(CheckContext& context) {
  // Uses the pid that CheckCompanionRunning stored in the context.
  const std::optional<std::u16string> path = platform::ProcessExecutablePath(context.companion_pid);
  if (!path) return Skip("the path of pid " + std::to_string(context.companion_pid) + " cannot be read");
  const std::u16string expected = platform::CompanionFolder();
  if (expected.empty()) return Skip("the folder the tester starts the companion from cannot be read");
  // Either separator is accepted: "C:\\T\\c.exe" gives the folder "C:\\T", and a bare name with no
  // separator gives an empty folder.
  const std::size_t separator = path->find_last_of(u"\\/");
  const std::u16string folder = separator == std::u16string::npos ? std::u16string() : path->substr(0, separator);
  // Windows compares folder names without regard to case; elsewhere the two are the same spelling anyway.
  if (SameNameIgnoringCase(folder, expected)) return Pass("runs from " + WideToUtf8(*path));
  return Fail("runs from " + WideToUtf8(*path) + "; the tester starts it from " + WideToUtf8(expected));
}

CheckResult CheckCompanionShutdown(CheckContext& context) {
  if (!context.options.shutdown) return Skip("not asked: --shutdown ends the companion");
  const int pid = context.companion_pid;
  platform::Error error = platform::Error::kNone;
  // Timed from before the signal, so the evidence covers the whole reaction.
  const Clock::time_point signalled = Clock::now();
  if (!SetNamedEvent(kShutdownEventName, &error)) {
    return Fail("\"TapixShutDownNotifyForInstallUninstall\" cannot be signalled: " +
                std::string(platform::ErrorName(error)));
  }
  const Clock::time_point deadline = signalled + context.options.timeout;
  platform::ProcessServices& services = platform::SystemProcessServices();
  for (;;) {
    const std::optional<std::u16string> name = services.ProcessExeName(pid);
    // A pid whose name is gone, or is now another program's because the pid was reused, counts as
    // ended.
    if (!name || !SameNameIgnoringCase(*name, kCompanionExeName)) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count();
      return Pass("pid " + std::to_string(pid) + " ended within " + std::to_string(ms) + " ms of the signal");
    }
    // The name is checked once before the deadline is compared, so even a 0 ms timeout gets one
    // check; the default 5000 ms with 20 ms sleeps gives about 250 checks.
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  return Fail("pid " + std::to_string(pid) + " still runs " + std::to_string(context.options.timeout.count()) +
              " ms after the signal");
}

}  // namespace vostrel
