// The tester when its counterparts are killed: a killed driver leaves no segment behind, the dialog
// says so and shows the record again once a new driver publishes; a killed companion flips the
// Start/Terminate button at the first tick after its death, also while nobody has reaped it yet.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/ui_driver.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "services/companion_control.h"
#include "tests/support/bin_file.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_objects.h"
#include "tests/support/private_processes.h"
#include "tests/support/report_now.h"

namespace vostrel {

namespace {

constexpr std::u16string_view kStart = u"Start vostreln3.exe";
constexpr std::u16string_view kTerminate = u"Terminate vostreln3.exe";

// The dialog, with the companion button as each tick of its timer left it.
class TickRecordingDialog final : public CVostrelntesterDlg {
 public:
  void OnTimer(int timer_id) override {
    CVostrelntesterDlg::OnTimer(timer_id);
    if (timer_id == kTimerId) buttons.push_back(GetDlgItemText(IDC_START_TERMINATE));
  }
  std::vector<std::u16string> buttons;
};

class TesterFaultTest : public IsolatedObjectsTest {
 protected:
  void SetUp() override {
    IsolatedObjectsTest::SetUp();
    // Only the companion started under this test's object prefix counts (without a prefix, every one in the
    // console session does); this waits out one that is just ending.
    if (!RunEventsUntil([] { return FindCompanionOfThisRun() == 0; })) {
      if (const std::string note = ForeignProcessNote(kCompanionExeName); !note.empty()) GTEST_SKIP() << note;
    }
  }
  void TearDown() override {
    dialog_.reset();
    IsolatedObjectsTest::TearDown();
  }

  static bool StartDriver(platform::ChildProcess& driver) {
    if (!driver.Start(BinFile("vostrel-driver-sim"), {})) return false;
    std::string line;
    while (line.find("published record") == std::string::npos) {
      if (!driver.ReadLine(line)) return false;
    }
    return true;
  }
  TickRecordingDialog& MakeDialog() {
    dialog_ = std::make_unique<TickRecordingDialog>();
    EXPECT_TRUE(dialog_->Create());
    return *dialog_;
  }

  std::unique_ptr<TickRecordingDialog> dialog_;
};

TEST_F(TesterFaultTest, AKilledDriverLeavesNoSegmentAndANewDriversRecordIsShownAgain) {
  platform::ChildProcess driver;
  ASSERT_TRUE(StartDriver(driver));
  TickRecordingDialog& dialog = MakeDialog();
  const std::u16string report = ReadReportNow();
  ASSERT_EQ(dialog.GetDlgItemText(IDC_USER_INFO), report);
  // The dialog's notice thread opens the event on its own time: only once a notice has reached the dialog
  // does it surely hold the event that outlives the driver.
  ASSERT_TRUE(SetNamedEvent(kGetUserDataEventName));
  ASSERT_TRUE(RunEventsUntil([&] { return !dialog.GetDlgItemText(IDC_UPDATE_TIME).empty(); }));

  driver.KillHard();
  ASSERT_EQ(driver.Wait(), platform::kKilledExitCode);
  EXPECT_EQ(ReadReportNow(), kSegmentMissingText);

  // The dialog still holds the notice event: a notice makes it read, and it says that the segment is gone.
  ASSERT_TRUE(SetNamedEvent(kGetUserDataEventName));
  ASSERT_TRUE(RunEventsUntil([&] { return dialog.GetDlgItemText(IDC_USER_INFO) == kSegmentMissingText; }));
  // It lives on: the timer keeps ticking without a driver.
  const std::size_t ticks = dialog.buttons.size() + 1;
  ASSERT_TRUE(RunEventsUntil([&] { return dialog.buttons.size() >= ticks; }));

  // A new driver publishes and signals; the dialog reads and shows the record.
  platform::ChildProcess second;
  ASSERT_TRUE(StartDriver(second));
  ASSERT_TRUE(RunEventsUntil([&] { return dialog.GetDlgItemText(IDC_USER_INFO) != kSegmentMissingText; }));
  EXPECT_EQ(dialog.GetDlgItemText(IDC_USER_INFO), ReadReportNow());
  EXPECT_EQ(dialog.GetDlgItemText(IDC_USER_INFO), report);

  dialog_.reset();
  second.RequestStop();
  EXPECT_EQ(second.Wait(), 0);
}

TEST_F(TesterFaultTest, AKilledCompanionFlipsTheButtonAtTheFirstTickAfterItsDeath) {
  platform::ChildProcess companion;
  ASSERT_TRUE(companion.Start(BinFile("vostreln3.exe"), {}));
  TickRecordingDialog& dialog = MakeDialog();
  ASSERT_TRUE(RunEventsUntil([&] { return dialog.GetDlgItemText(IDC_START_TERMINATE) == kTerminate; }));

  companion.KillHard();
  // Until it has ended, its exit not yet collected (on Linux it lingers as a zombie): that must not count as
  // running.
  ASSERT_TRUE(companion.WaitForEnd(std::chrono::seconds(60)));
  const std::size_t ticks_before = dialog.buttons.size();
  ASSERT_TRUE(RunEventsUntil([&] { return dialog.buttons.size() > ticks_before; }));
  EXPECT_EQ(dialog.buttons[ticks_before], kStart);
  EXPECT_TRUE(dialog.IsDlgItemEnabled(IDC_START_TERMINATE));
  EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_TRIGGER_UPDATE));
  EXPECT_EQ(companion.Wait(), platform::kKilledExitCode);
}

}  // namespace

}  // namespace vostrel
