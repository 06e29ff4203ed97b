/*
 * Kills the simulators with SIGKILL while a tester dialog runs, and checks what the dialog shows.
 * RunDriverKill waits for the record and then kills the driver. It reads the segment once
 * directly, sets the dialog's named event, and checks that its timer still ticks. It then starts a
 * second driver and waits for the record again. RunCompanionKill starts the companion and waits
 * for the dialog's button to offer termination. It kills the companion just after a tick and
 * counts ticks until the button offers start again. TickingDialog records the time of each dialog
 * timer tick.
 */
#include "stress_faults.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <vector>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/ui_driver.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "services/companion_control.h"
#include "table.h"
#include "tests/support/child_process.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr std::u16string_view kStartText = u"Start vostreln3.exe";
constexpr std::u16string_view kTerminateText = u"Terminate vostreln3.exe";

// Adds only tick timestamps to the tester's dialog; the base handler runs first, so the dialog
// behaves as usual.
class TickingDialog final : public CVostrelntesterDlg {
 public:
  void OnTimer(int timer_id) override {
    CVostrelntesterDlg::OnTimer(timer_id);
    // Only ticks of kTimerId are recorded; other timers are ignored.
    if (timer_id == kTimerId) ticks.push_back(NowNs());
  }
  std::vector<std::int64_t> ticks;
};

// Succeeds only when the driver started and the second line read from its output contains
// "published".
bool StartDriver(platform::ChildProcess& driver, const std::string& bin) {
  std::string line;
  return driver.Start(bin + "/vostrel-driver-sim", {}, platform::kNoInput) && driver.ReadUntil("", line) &&
         driver.ReadUntil("", line) && line.find("published") != std::string::npos;
}

// 12345678 ns gives "12.3 ms": nanoseconds divided by 1e6, one decimal.
std::string Ms(std::int64_t ns) { return Fixed(static_cast<double>(ns) / 1e6, 1) + " ms"; }

// The user info field counts as showing a record when it contains this text.
bool ShowsRecord(const std::u16string& text) { return text.find(u"Data is valid") != std::u16string::npos; }

}  // namespace

void RunDriverKill(const std::string& bin, StressReport& report) {
  report.Heading("driver killed with SIGKILL while the tester runs, then started again");
  platform::ChildProcess driver;
  if (!StartDriver(driver, bin)) {
    report.Line("driver", "did not start", "a driver", false);
    return;
  }
  TickingDialog dialog;
  if (!dialog.Create()) {
    report.Line("dialog", "could not be created", "a dialog", false);
    return;
  }
  const bool shown_first = RunEventsUntil([&] { return ShowsRecord(dialog.GetDlgItemText(IDC_USER_INFO)); },
                                          std::chrono::milliseconds(10000));
  report.Line("record shown before the kill", shown_first ? "yes" : "no", "yes", shown_first);

  // Timed from just before the kill, so the figure includes reaping the driver and the one read.
  const std::int64_t kill_time = NowNs();
  driver.KillHard();
  driver.Wait();
  ESharedMemory reader;
  const std::u16string next_read = ReadPublishedData(reader);
  const std::int64_t read_time = NowNs();
  // Passes only when the read returns exactly kSegmentMissingText.
  const bool missing = next_read == kSegmentMissingText;
  report.Line("next read after the kill",
              missing ? "segment does not exist, " + Ms(read_time - kill_time) : "other text", "segment does not exist",
              missing);

  // The dialog reads too when its event is signalled, and lives on through ticks with no driver.
  SetNamedEvent(kGetUserDataEventName);
  const bool dialog_missing = RunEventsUntil(
      [&] { return dialog.GetDlgItemText(IDC_USER_INFO) == kSegmentMissingText; }, std::chrono::milliseconds(10000));
  // Two more ticks than seen so far; reaching them within 10 s shows the timer still fires with no
  // driver.
  const std::size_t ticks = dialog.ticks.size() + 2;
  const bool survives = RunEventsUntil([&] { return dialog.ticks.size() >= ticks; }, std::chrono::milliseconds(10000));
  report.Line("dialog after the kill",
              std::string(dialog_missing ? "shows that the segment does not exist" : "no") +
                  (survives ? ", ticks on" : ", NO TICKS"),
              "alive, segment missing", dialog_missing && survives);

  platform::ChildProcess second;
  // Timed from before the start, so the figure includes the new driver's start-up and publication.
  const std::int64_t restart = NowNs();
  if (!StartDriver(second, bin)) {
    report.Line("new driver", "did not start", "a driver", false);
    return;
  }
  const bool shown_again = RunEventsUntil([&] { return ShowsRecord(dialog.GetDlgItemText(IDC_USER_INFO)); },
                                          std::chrono::milliseconds(10000));
  report.Line("record shown again",
              shown_again ? "yes, " + Ms(NowNs() - restart) + " after the new driver's start" : "no", "yes",
              shown_again);
  dialog.DestroyWindow();
  second.RequestStop();
  second.Wait();
}

void RunCompanionKill(const std::string& bin, StressReport& report) {
  report.Heading("companion killed with SIGKILL while the tester runs");
  TickingDialog dialog;
  if (!dialog.Create()) {
    report.Line("dialog", "could not be created", "a dialog", false);
    return;
  }
  platform::ChildProcess companion;
  if (!companion.Start(bin + "/vostreln3.exe", {}, platform::kNoInputQuiet)) {
    report.Line("companion", "did not start", "a companion", false);
    return;
  }
  const bool seen = RunEventsUntil([&] { return dialog.GetDlgItemText(IDC_START_TERMINATE) == kTerminateText; },
                                   std::chrono::milliseconds(10000));
  report.Line("button while the companion runs", seen ? "Terminate vostreln3.exe" : "no change", "Terminate", seen);
  // Right after a tick, so that the next one is a whole period away.
  const std::size_t ticks = dialog.ticks.size() + 1;
  RunEventsUntil([&] { return dialog.ticks.size() >= ticks; }, std::chrono::milliseconds(10000));
  const std::int64_t kill_time = NowNs();
  companion.KillHard();
  // Not reaped here: a killed companion that nobody reaps must not count as running either.
  siginfo_t info{};
  // WNOWAIT waits until the companion has exited but leaves it unreaped, so the dialog faces a
  // dead process that still exists; companion.Wait() reaps it at the end.
  waitid(P_PID, static_cast<id_t>(companion.id()), &info, WEXITED | WNOWAIT);
  // Ticks are counted from the kill. A flip at the very next tick gives a difference of 1, the
  // only count that passes.
  const std::size_t ticks_at_kill = dialog.ticks.size();
  const bool flipped = RunEventsUntil([&] { return dialog.GetDlgItemText(IDC_START_TERMINATE) == kStartText; },
                                      std::chrono::milliseconds(10000));
  const std::size_t ticks_to_flip = dialog.ticks.size() - ticks_at_kill;
  report.Line("button flips to Start",
              flipped
                  ? Ms(NowNs() - kill_time) + " after the kill, at tick " + std::to_string(ticks_to_flip) + " after it"
                  : "no",
              "at the first tick", flipped && ticks_to_flip == 1);
  companion.Wait();
  dialog.DestroyWindow();
}

}  // namespace vostrel
