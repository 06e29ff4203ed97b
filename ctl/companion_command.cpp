// companion status|start|stop: the companion program in the console session, as the dialog's button sees
// and drives it.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "ctl/command_support.h"
#include "ctl/commands.h"
#include "ctl/exit_status.h"
#include "ctl/record_json.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/process.h"
#include "services/companion_control.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr Option kCompanionOptions[] = {
    {"--json", 'j', "", "with status: one JSON object {program, running, pid}"},
    {"--timeout", 't', "S",
     "with start and stop: give up waiting after S seconds (or 500ms, 2s, 1min; default 10s): status 7"},
};
constexpr CommandHelp kCompanion = {
    "companion",
    "usage: vostrelctl companion status [OPTIONS]\n"
    "       vostrelctl companion start [OPTIONS]\n"
    "       vostrelctl companion stop [OPTIONS]\n"
    "status  whether vostreln3.exe runs in the console session, and its process id (status 8: it does not)\n"
    "start   starts it from where the tester does (on Windows the 32-bit system folder, elsewhere this\n"
    "        tool's own folder) and waits until it runs (nothing to do when it runs)\n"
    "stop    signals \"TapixShutDownNotifyForInstallUninstall\" and waits until it has ended\n",
    kCompanionOptions,
    "",
};

constexpr auto kDefaultWait = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Held by the one `companion start` that may launch the companion: a second start waits for it instead of
// launching another companion. It goes with its holder, also when that one is killed.
constexpr std::u16string_view kStartingEventName = u"VostrelctlCompanionStarting";

int RunningPid() { return FindCompanionOfThisRun(); }

// Empty at the console; otherwise why a companion of this session does not count.
std::string OutsideConsoleNote() {
  const SessionPlace place = CurrentSessionPlace(platform::SystemProcessServices());
  if (place.AtConsole()) return {};
  return "this is session " + *place.own + ", not the console session " + *place.console;
}

// Every companion process in the console session, by pid.
std::vector<int> RunningPids() {
  platform::ProcessServices& services = platform::SystemProcessServices();
  std::vector<int> pids;
  const std::optional<platform::SessionId> console = services.ActiveConsoleSession();
  std::vector<platform::ProcessEntry> processes;
  if (!console || !services.ListProcesses(processes)) return pids;
  for (const platform::ProcessEntry& process : processes) {
    if (process.exe_name.size() != kCompanionExeName.size() ||
        !std::equal(process.exe_name.begin(), process.exe_name.end(), kCompanionExeName.begin(),
                    [](char16_t a, char16_t b) {
                      const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; };
                      return lower(a) == lower(b);
                    })) {
      continue;
    }
    const std::optional<platform::SessionId> session = services.ProcessSession(process.pid);
    if (session && *session == *console && CountsForThisRun(process.pid)) pids.push_back(process.pid);
  }
  return pids;
}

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
    std::string line = pid != 0 ? "running (pid " + std::to_string(pid) + ")" : std::string("not running");
    // A companion of a remote session never counts: the line says why none may.
    if (const std::string note = OutsideConsoleNote(); !note.empty()) line += " (" + note + ")";
    out.Line(line);
  }
  return out.Finish(pid != 0 ? ExitStatus::kSuccess : ExitStatus::kNotThere);
}

ExitStatus Start(Clock::time_point deadline) {
  Output out(kProgramName);
  // One start at a time: whoever makes the starting event launches; a start that finds it waits until that
  // one's companion runs (or the other start has ended) and looks again.
  platform::Event starting;
  int pid = 0;
  const bool free = PollUntil(deadline, [&] {
    if ((pid = RunningPid()) != 0) return true;
    bool existed = true;
    starting = platform::Event::CreateOrOpen(GlobalObjectName(kStartingEventName), platform::ResetMode::kManual, false,
                                             &existed);
    if (starting.IsValid() && !existed) return true;
    starting.Close();
    return false;
  });
  // Made by this start, the companion may have come up meanwhile.
  if (free && pid == 0) pid = RunningPid();
  if (pid != 0) {
    out.Line("already running (pid " + std::to_string(pid) + ")");
    return out.Finish(ExitStatus::kSuccess);
  }
  if (!free) {
    out.Error("another vostrelctl companion start is under way, and vostreln3.exe does not run yet");
    return ExitStatus::kTimedOut;
  }
  // Outside the console session a started companion would never count, and every start would add one.
  if (const std::string note = OutsideConsoleNote(); !note.empty()) {
    out.Error(note + ": a vostreln3.exe started here would not count, so none is started");
    return ExitStatus::kNotThere;
  }
  const std::u16string path = CompanionPath();
  // The companion outlives this command: it must not keep the command's output open for a script that
  // reads it to its end.
  if (LaunchProgram(path, platform::LaunchStreams::kNull) != 0) {
    out.Error("cannot start " + WideToUtf8(path));
    return ExitStatus::kNoResources;
  }
  if (!PollUntil(deadline, [&pid] { return (pid = RunningPid()) != 0; })) {
    out.Error("started " + WideToUtf8(path) + ", but it does not run in the console session");
    return ExitStatus::kTimedOut;
  }
  out.Line("started (pid " + std::to_string(pid) + ")");
  return out.Finish(ExitStatus::kSuccess);
}

ExitStatus Stop(Clock::time_point deadline) {
  Output out(kProgramName);
  const std::vector<int> before = RunningPids();
  if (before.empty()) {
    out.Line("not running");
    return out.Finish(ExitStatus::kSuccess);
  }
  const std::string pids = [&before] {
    std::string text;
    for (const int pid : before) text += (text.empty() ? "" : ", ") + std::to_string(pid);
    return text;
  }();
  // A companion that has just started may not have made its event yet.
  platform::Error error = platform::Error::kNone;
  bool signalled = false;
  PollUntil(deadline, [&] {
    error = platform::Error::kNone;
    signalled = SetNamedEvent(kShutdownEventName, &error);
    return signalled || error != platform::Error::kNotFound;
  });
  if (!signalled) {
    out.Error("vostreln3.exe runs (pid " + pids + ") but the event \"" + WideToUtf8(kShutdownEventName) +
              "\" cannot be signalled: " + platform::ErrorName(error));
    return error == platform::Error::kNotFound ? ExitStatus::kNotThere : ExitStatus::kNotAccessible;
  }
  // One signal ends one companion: wait for one of those that ran to end, and name that one.
  int ended = 0;
  std::vector<int> now;
  if (!PollUntil(deadline, [&] {
        now = RunningPids();
        for (const int pid : before) {
          if (std::find(now.begin(), now.end(), pid) == now.end()) ended = pid;
        }
        return ended != 0;
      })) {
    out.Error("asked to shut down, but vostreln3.exe (pid " + pids + ") still runs");
    return ExitStatus::kTimedOut;
  }
  out.Line("stopped (pid " + std::to_string(ended) + ")");
  for (const int pid : now) out.Error("another vostreln3.exe still runs (pid " + std::to_string(pid) + ")");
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

}  // namespace vostrel
