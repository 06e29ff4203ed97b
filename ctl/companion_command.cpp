// companion status|start|stop: the companion program in the console session, as the dialog's button sees
// and drives it.
#include <chrono>
#include <thread>

#include "app/companion_control.h"
#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/record_json.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/process.h"
#include "textutil/utf_convert.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr Option kCompanionOptions[] = {
    {"--json", 'j', "", "with status: one JSON object {program, running, pid}"},
    {"--timeout", 't', "S", "with start and stop: give up waiting after S seconds (or 500ms, 2s, 1min; default 10s): status 7"},
};
constexpr CommandHelp kCompanion = {
    "companion",
    "usage: vostrelctl companion status [OPTIONS]\n"
    "       vostrelctl companion start [OPTIONS]\n"
    "       vostrelctl companion stop [OPTIONS]\n"
    "status  whether vostreln3.exe runs in the console session, and its process id (status 8: it does not)\n"
    "start   starts it from this tool's own folder and waits until it runs (nothing to do when it runs)\n"
    "stop    signals \"TapixShutDownNotifyForInstallUninstall\" and waits until it has ended\n",
    kCompanionOptions,
    "",
};

constexpr auto kDefaultWait = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

int RunningPid() { return FindProcessInConsoleSession(kCompanionExeName, platform::SystemProcessServices()); }

// Polls until `done` holds or the deadline passes.
template <typename Done>
bool PollUntil(Clock::time_point deadline, Done done) {
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

ExitStatus Status(const Parsed& options) {
  Output out(kProgramName);
  const int pid = RunningPid();
  if (options.Has("--json")) {
    nlohmann::ordered_json json = {{"program", WideToUtf8(kCompanionExeName)}, {"running", pid != 0}};
    if (pid != 0) json["pid"] = pid;
    out.Line(JsonLine(json));
  } else {
    out.Line(pid != 0 ? "running (pid " + std::to_string(pid) + ")" : std::string("not running"));
  }
  return out.Finish(pid != 0 ? ExitStatus::kSuccess : ExitStatus::kNotThere);
}

ExitStatus Start(Clock::time_point deadline) {
  Output out(kProgramName);
  if (const int pid = RunningPid(); pid != 0) {
    out.Line("already running (pid " + std::to_string(pid) + ")");
    return out.Finish(ExitStatus::kSuccess);
  }
  const std::u16string path = CompanionPath();
  // The companion outlives this command: it must not keep the command's output open for a script that
  // reads it to its end.
  if (LaunchProgram(path, platform::LaunchStreams::kNull) != 0) {
    out.Error("cannot start " + WideToUtf8(path));
    return ExitStatus::kNoResources;
  }
  int pid = 0;
  if (!PollUntil(deadline, [&pid] { return (pid = RunningPid()) != 0; })) {
    out.Error("started " + WideToUtf8(path) + ", but it does not run in the console session");
    return ExitStatus::kTimedOut;
  }
  out.Line("started (pid " + std::to_string(pid) + ")");
  return out.Finish(ExitStatus::kSuccess);
}

ExitStatus Stop(Clock::time_point deadline) {
  Output out(kProgramName);
  const int pid = RunningPid();
  if (pid == 0) {
    out.Line("not running");
    return out.Finish(ExitStatus::kSuccess);
  }
  platform::Error error = platform::Error::kNone;
  if (!SetNamedEvent(kShutdownEventName, &error)) {
    out.Error("vostreln3.exe runs (pid " + std::to_string(pid) + ") but the event \"" +
              WideToUtf8(kShutdownEventName) + "\" cannot be signalled: " + platform::ErrorName(error));
    return error == platform::Error::kNotFound ? ExitStatus::kNotThere : ExitStatus::kNotAccessible;
  }
  if (!PollUntil(deadline, [] { return RunningPid() == 0; })) {
    out.Error("asked to shut down, but vostreln3.exe (pid " + std::to_string(pid) + ") still runs");
    return ExitStatus::kTimedOut;
  }
  out.Line("stopped (pid " + std::to_string(pid) + ")");
  return out.Finish(ExitStatus::kSuccess);
}

}  // namespace

ExitStatus RunCompanion(const Words& args) {
  Parsed options;
  ExitStatus status = ExitStatus::kSuccess;
  if (!ParseCommand(args, kCompanion, options, status)) return status;
  if (options.words.size() != 1) return UsageError("expected one of status, start, stop", kCompanion);
  Clock::time_point deadline;
  if (!TimeoutOption(options, kCompanion, Clock::now() + kDefaultWait, deadline, status)) return status;
  const std::string& action = options.words[0];
  if (action == "status") return Status(options);
  if (options.Has("--json")) return UsageError("--json goes with status only", kCompanion);
  if (action == "start") return Start(deadline);
  if (action == "stop") return Stop(deadline);
  return UsageError("unknown action '" + action + "': expected status, start or stop", kCompanion);
}
