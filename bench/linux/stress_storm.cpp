#include "stress_storm.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/ui_driver.h"
#include "process_figures.h"
#include "sample_record.h"
#include "table.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr long kFlatMemoryKib = 2048;     // growth still called flat: text layout caches settle
constexpr double kTickGapLimitMs = 1500;  // the timer's period is 1000 ms

// The tester's dialog, counting the notification thread's posts, the update commands it handles, its timer
// ticks, and its resident memory at each tick.
class StormDialog final : public CVostrelntesterDlg {
 public:
  bool PostCommand(int command_id) override {
    posts.fetch_add(1, std::memory_order_relaxed);
    return CVostrelntesterDlg::PostCommand(command_id);
  }
  void OnCommand(int command_id) override {
    CVostrelntesterDlg::OnCommand(command_id);
    if (command_id == ID_USER_DATA_UPDATED) {
      ++updates;
      last_update_ns = NowNs();
    }
  }
  void OnTimer(int timer_id) override {
    CVostrelntesterDlg::OnTimer(timer_id);
    if (timer_id == kTimerId) ticks.push_back(NowNs());
  }

  std::atomic<long> posts{0};
  long updates = 0;
  std::int64_t last_update_ns = 0;
  std::vector<std::int64_t> ticks;
};

// Runs the event loop until `done`, at most `timeout_ms`, noting the peak resident memory on the way.
template <class Done>
bool RunUntil(Done done, int timeout_ms, long& peak_kib) {
  std::int64_t next_sample = 0;
  return RunEventsUntil(
      [&] {
        if (NowNs() >= next_sample) {
          peak_kib = std::max(peak_kib, ResidentKib());
          next_sample = NowNs() + 20000000;
        }
        return done();
      },
      std::chrono::milliseconds(timeout_ms));
}

std::string Ms(double ms) { return Fixed(ms, 1) + " ms"; }

}  // namespace

void RunSignalStorm(LatencyDriver& driver, std::uint32_t count, std::uint32_t duration_ms, StressReport& report) {
  report.Heading("signal storm: " + std::to_string(count) + " signals of Tapix4GetUserData within about " +
                 std::to_string(duration_ms) + " ms while the dialog runs");
  StormDialog dialog;
  if (!dialog.Create()) {
    report.Line("dialog", "could not be created", "a dialog", false);
    return;
  }
  long peak_kib = 0;
  // Settled: two ticks seen, the start-up update handled.
  RunUntil([&] { return dialog.ticks.size() >= 2; }, 10000, peak_kib);
  const long before_kib = ResidentKib();
  const std::size_t ticks_before = dialog.ticks.size();
  const long updates_before = dialog.updates;
  const long posts_before = dialog.posts.load();

  driver.Storm(count, duration_ms, 1000);
  std::uint64_t sent = 0;
  std::int64_t elapsed_ns = 0;
  std::int64_t last_signal_ns = 0;
  peak_kib = before_kib;
  const bool storm_ended =
      RunUntil([&] { return driver.StormDone(sent, elapsed_ns, last_signal_ns); }, 120000, peak_kib);
  const long updates_at_end = dialog.updates;
  const std::size_t ticks_during = dialog.ticks.size() - ticks_before;

  // The last record reaches the field; then two more ticks.
  const std::u16string last_name = SampleComputerName(driver.LastVariant());
  const bool shows_last = RunUntil(
      [&] { return dialog.GetDlgItemText(IDC_USER_INFO).find(last_name) != std::u16string::npos; }, 30000, peak_kib);
  // The update that showed it was the last one handled; it may have read the last record even before the
  // last signal, which came right after its publication.
  const double to_last_ms = std::max(0.0, static_cast<double>(dialog.last_update_ns - last_signal_ns) / 1e6);
  const std::size_t ticks_wanted = dialog.ticks.size() + 2;
  RunUntil([&] { return dialog.ticks.size() >= ticks_wanted; }, 10000, peak_kib);
  const long after_kib = ResidentKib();
  const long backlog = dialog.updates - updates_at_end;

  double max_gap_ms = 0;
  for (std::size_t i = ticks_before; i < dialog.ticks.size(); ++i) {
    max_gap_ms = std::max(max_gap_ms, static_cast<double>(dialog.ticks[i] - dialog.ticks[i - 1]) / 1e6);
  }
  const long posts = dialog.posts.load() - posts_before;
  const long handled = updates_at_end - updates_before;
  dialog.DestroyWindow();

  report.Line("signals sent", std::to_string(sent) + " in " + Ms(static_cast<double>(elapsed_ns) / 1e6),
              std::to_string(count), storm_ended && sent == count);
  report.Line("notification thread posts", std::to_string(posts) + " (the rest merged in the event)");
  report.Line("update commands handled during the storm", std::to_string(handled));
  report.Line("update commands handled after the storm ended", std::to_string(backlog), "at most 2 (no queue)",
              backlog <= 2);
  report.Line("timer ticks during the storm", std::to_string(ticks_during));
  report.Line("longest time between ticks, before to after", Ms(max_gap_ms), "at most " + Ms(kTickGapLimitMs),
              max_gap_ms <= kTickGapLimitMs);
  report.Line(
      "resident memory before / peak / after",
      std::to_string(before_kib) + " / " + std::to_string(peak_kib) + " / " + std::to_string(after_kib) + " KiB",
      "growth at most " + std::to_string(kFlatMemoryKib) + " KiB", peak_kib - before_kib <= kFlatMemoryKib);
  report.Line("last record shown", shows_last ? "yes, " + Ms(to_last_ms) + " after the last signal" : "no", "yes",
              shows_last);
}

}  // namespace vostrel
