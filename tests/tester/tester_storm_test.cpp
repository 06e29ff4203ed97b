// The main dialog under a storm of update notices: while another thread sets "Tapix4GetUserData" as fast
// as it can and republishes now and then, the timer keeps ticking, the update commands merge instead of
// queueing up, and the last record published is what the dialog shows at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/ui_driver.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/publish_document.h"
#include "exchange/shared_memory.h"
#include "loginparams/login_params.h"
#include "platform/object_name.h"
#include "platform/system_info.h"
#include "services/companion_control.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr int kMarkerCommand = 4242;  // no control has it; the dialog ignores it

class IdleCompanion final : public CompanionControl {
 public:
  bool IsRunning() override { return false; }
  void Start() override {}
  void RequestShutdown() override {}
};

class CountingDialog final : public CVostrelntesterDlg {
 public:
  explicit CountingDialog(CompanionControl& companion) : CVostrelntesterDlg(companion) {}
  void OnCommand(int command_id) override {
    CVostrelntesterDlg::OnCommand(command_id);
    if (command_id == ID_USER_DATA_UPDATED) ++updates;
    if (command_id == kMarkerCommand) marker_seen = true;
  }
  void OnTimer(int timer_id) override {
    CVostrelntesterDlg::OnTimer(timer_id);
    if (timer_id == kTimerId) ticks.fetch_add(1);
  }
  long updates = 0;
  bool marker_seen = false;
  std::atomic<int> ticks{0};
};

std::string RecordDocument(const std::u16string& computer_name) {
  VostrelLoginParams record;
  record.DataValid = true;
  record.AuthenticationName = u"storm";
  record.ComputerName = computer_name;
  std::string document;
  record.ToXml(document, "");
  return document;
}

TEST(TesterStormTest, ANoticeStormMergesIntoFewCommandsWhileTheTimerTicksAndTheLastRecordIsShown) {
  const std::string prefix = "tester-storm-" + std::to_string(platform::CurrentProcessId());
  platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix.c_str());
  ESharedMemory segment;
  ASSERT_TRUE(segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true));
  PublishDocument(segment, RecordDocument(u"PC-0"));
  platform::Event notice = CreateNamedEvent(kGetUserDataEventName, true, false);
  ASSERT_TRUE(notice.IsValid());

  IdleCompanion companion;
  CountingDialog dialog(companion);
  ASSERT_TRUE(dialog.Create());
  // At least this many signals, and on until the timer has ticked twice more. Ticks that stop coming while
  // the storm is on leave it to the generous bound of the wait below.
  constexpr long kMinimumSignals = 100000;
  constexpr long kRepublishEvery = 1000;
  const int ticks_at_start = dialog.ticks.load();
  std::atomic<bool> stop{false};
  std::atomic<bool> storm_over{false};
  bool ticked = false;
  long sent = 0;
  std::u16string last_name;
  std::thread storm([&] {
    while (!stop.load() && (sent < kMinimumSignals || !(ticked = dialog.ticks.load() >= ticks_at_start + 2))) {
      if (sent % kRepublishEvery == 0) {
        last_name = u"PC-" + Utf8ToWide(std::to_string(sent / kRepublishEvery + 1));
        PublishDocument(segment, RecordDocument(last_name));
      }
      notice.Set();
      ++sent;
    }
    storm_over = true;
  });
  RunEventsUntil([&] { return storm_over.load(); });
  stop = true;
  storm.join();
  ASSERT_TRUE(ticked) << "the timer stopped ticking during the storm";
  const long updates_at_end = dialog.updates;

  // Everything posted before the marker is handled before it: the commands still queued at the storm's end.
  ASSERT_TRUE(dialog.PostCommand(kMarkerCommand));
  ASSERT_TRUE(RunEventsUntil([&] { return dialog.marker_seen; }));
  // One command queued, and one the notification thread may still post for the last signals.
  EXPECT_LE(dialog.updates - updates_at_end, 2) << "update commands queued up during the storm";

  ASSERT_TRUE(RunEventsUntil([&] {
    return dialog.GetDlgItemText(IDC_USER_INFO).find(last_name) != std::u16string::npos;
  })) << "the last record published is not shown";
  dialog.DestroyWindow();
  platform::SetEnvironmentValue(platform::kObjectPrefixVariable, nullptr);
}

}  // namespace

}  // namespace vostrel
