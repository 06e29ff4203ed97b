// The tester against the simulated driver and companion, each test under an object-name prefix of its own:
// the report shown, a requested update, and starting and ending the companion from the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/ui_driver.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "platform/object_name.h"
#include "platform/system_info.h"
#include "services/companion_control.h"
#include "tests/support/bin_file.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_objects.h"
#include "tests/support/private_processes.h"
#include "tests/support/report_now.h"
#include "tests/support/utc_stamp.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::u16string_view kStart = u"Start vostreln3.exe";
constexpr std::u16string_view kTerminate = u"Terminate vostreln3.exe";

bool HasOnlyCrLfLineEnds(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
  }
  return text.find(u"\r\n") != std::u16string::npos;
}

// The system's companion operations, with a record of what each check answered.
class ObservedCompanion final : public CompanionControl {
 public:
  bool IsRunning() override {
    last_answer = SystemCompanionControl().IsRunning();
    return last_answer;
  }
  void Start() override { SystemCompanionControl().Start(); }
  void RequestShutdown() override { SystemCompanionControl().RequestShutdown(); }
  bool last_answer = false;
};

// The dialog, with a record of the companion button after each tick of its timer.
class ObservedDialog final : public CVostrelntesterDlg {
 public:
  struct Tick {
    bool companion_seen;
    std::u16string button_text;
    bool button_enabled;
  };
  explicit ObservedDialog(ObservedCompanion& companion) : CVostrelntesterDlg(companion), companion_(companion) {}
  void OnTimer(int timer_id) override {
    CVostrelntesterDlg::OnTimer(timer_id);
    if (timer_id == kTimerId) {
      ticks.push_back(
          {companion_.last_answer, GetDlgItemText(IDC_START_TERMINATE), IsDlgItemEnabled(IDC_START_TERMINATE)});
    }
  }
  std::vector<Tick> ticks;

 private:
  ObservedCompanion& companion_;
};

class TesterEndToEndTest : public IsolatedObjectsTest {
 protected:
  void SetUp() override {
    IsolatedObjectsTest::SetUp();
    // Only the companion started under this test's object prefix counts (without a prefix, every one in the
    // console session does); this waits out one that is just ending.
    if (!RunEventsUntil([] { return FindCompanionOfThisRun() == 0; })) {
      if (const std::string note = ForeignProcessNote(kCompanionExeName); !note.empty()) GTEST_SKIP() << note;
    }
    ASSERT_TRUE(driver_.Start(BinFile("vostrel-driver-sim"), {}));
    std::string line;
    while (line.find("published record") == std::string::npos) {
      ASSERT_TRUE(driver_.ReadLine(line)) << "the simulated driver did not publish";
    }
    // Start from a quiet notice event: the first publication is not news for the dialog.
    ResetNamedEvent(kGetUserDataEventName);
  }

  void TearDown() override {
    dialog_.reset();
    if (FindCompanionOfThisRun() != 0) {
      RequestCompanionShutdown();
      EXPECT_TRUE(RunEventsUntil([] { return FindCompanionOfThisRun() == 0; }));
    }
    driver_.RequestStop();
    EXPECT_EQ(driver_.Wait(), 0);
    IsolatedObjectsTest::TearDown();
  }

  ObservedDialog& MakeDialog() {
    dialog_ = std::make_unique<ObservedDialog>(companion_);
    EXPECT_TRUE(dialog_->Create());
    return *dialog_;
  }

  platform::ChildProcess driver_;
  ObservedCompanion companion_;
  std::unique_ptr<ObservedDialog> dialog_;
};

TEST_F(TesterEndToEndTest, ShowsTheDriversRecordWithCrLfLineEnds) {
  ObservedDialog& dialog = MakeDialog();
  const std::u16string shown = dialog.GetDlgItemText(IDC_USER_INFO);
  EXPECT_EQ(shown, ReadReportNow());
  EXPECT_TRUE(HasOnlyCrLfLineEnds(shown)) << WideToUtf8(shown);
  EXPECT_EQ(shown.find(u"waiting for response"), std::u16string::npos);
}

TEST_F(TesterEndToEndTest, TriggerUpdateMakesTheDriverRepublishAndTheDialogReadAgain) {
  ObservedDialog& dialog = MakeDialog();
  // The start-up request is answered first.
  ASSERT_TRUE(RunEventsUntil([&] { return !dialog.GetDlgItemText(IDC_UPDATE_TIME).empty(); }));

  dialog.SetDlgItemText(IDC_UPDATE_TIME, u"");
  dialog.SetDlgItemText(IDC_USER_INFO, u"stale");
  const std::time_t before = std::time(nullptr);
  dialog.OnCommand(IDC_TRIGGER_UPDATE);
  EXPECT_EQ(dialog.GetDlgItemText(IDC_USER_INFO),
            u"stale"
            u"Event set, waiting for response from vostreln3.exe...\n");
  ASSERT_TRUE(RunEventsUntil([&] { return !dialog.GetDlgItemText(IDC_UPDATE_TIME).empty(); }));
  const std::time_t after = std::time(nullptr);

  EXPECT_EQ(dialog.GetDlgItemText(IDC_USER_INFO), ReadReportNow());
  EXPECT_TRUE(HasOnlyCrLfLineEnds(dialog.GetDlgItemText(IDC_USER_INFO)));
  EXPECT_TRUE(IsUtcStampOfNow(dialog.GetDlgItemText(IDC_UPDATE_TIME), before, after))
      << WideToUtf8(dialog.GetDlgItemText(IDC_UPDATE_TIME));
  EXPECT_EQ(dialog.TriggerWaitTicks(), 0);
}

// A script's request and the running tester both see the answer: listening from the command line takes no
// notice away from the dialog, also when requests come one after another.
TEST_F(TesterEndToEndTest, ScriptedRequestsReachTheTesterToo) {
  ObservedDialog& dialog = MakeDialog();
  ASSERT_TRUE(RunEventsUntil([&] { return !dialog.GetDlgItemText(IDC_UPDATE_TIME).empty(); }));
  for (int request = 0; request < 5; ++request) {
    SCOPED_TRACE(request);
    dialog.SetDlgItemText(IDC_UPDATE_TIME, u"");
    dialog.SetDlgItemText(IDC_USER_INFO, u"stale");
    platform::ChildProcess script;
    ASSERT_TRUE(script.Start(BinFile("vostrelctl"), {"request", "--timeout", "60"}, platform::kNoInput));
    EXPECT_TRUE(RunEventsUntil([&] { return !dialog.GetDlgItemText(IDC_UPDATE_TIME).empty(); }));
    EXPECT_EQ(dialog.GetDlgItemText(IDC_USER_INFO), ReadReportNow());
    std::string line;
    EXPECT_TRUE(script.ReadUntil("Round trip: ", line));
    EXPECT_EQ(script.Wait(), 0);
  }
}

TEST_F(TesterEndToEndTest, StartAndTerminateTheCompanionFromTheDialog) {
  // Another run's companion in the same session, under a prefix of its own, is not this run's: Start still
  // starts one, and Terminate leaves the other running.
  platform::ChildProcess foreign;
  const std::string other_prefix = prefix_ + "-other";
  ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, other_prefix.c_str()));
  const bool foreign_started = foreign.Start(BinFile(WideToUtf8(kCompanionExeName).c_str()), {},
                                             platform::ChildStreams{.pipe_input = false, .error_to_output = true});
  ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix_.c_str()));
  ASSERT_TRUE(foreign_started);
  std::string line;
  while (line.find("running (pid ") == std::string::npos) ASSERT_TRUE(foreign.ReadLine(line));

  ObservedDialog& dialog = MakeDialog();
  ASSERT_EQ(dialog.GetDlgItemText(IDC_START_TERMINATE), kStart);
  ASSERT_TRUE(dialog.IsDlgItemEnabled(IDC_START_TERMINATE));

  // Start: the companion comes up from the tester's own folder, and the first tick that sees it flips the
  // button.
  UiDriver(dialog).Click(IDC_START_TERMINATE);
  ASSERT_TRUE(RunEventsUntil([&] {
    return dialog.GetDlgItemText(IDC_START_TERMINATE) == kTerminate && dialog.IsDlgItemEnabled(IDC_START_TERMINATE);
  }));
  EXPECT_TRUE(FindCompanionOfThisRun() != 0);
  auto first_seen = std::find_if(dialog.ticks.begin(), dialog.ticks.end(),
                                 [](const ObservedDialog::Tick& t) { return t.companion_seen; });
  ASSERT_NE(first_seen, dialog.ticks.end());
  EXPECT_EQ(first_seen->button_text, kTerminate);
  EXPECT_TRUE(first_seen->button_enabled);
  EXPECT_TRUE(RunEventsUntil([&] { return dialog.IsDlgItemEnabled(IDC_TRIGGER_UPDATE); }));

  // Terminate: the companion ends itself on the shutdown event, and the button flips back.
  dialog.ticks.clear();
  UiDriver(dialog).Click(IDC_START_TERMINATE);
  ASSERT_TRUE(RunEventsUntil([&] {
    return dialog.GetDlgItemText(IDC_START_TERMINATE) == kStart && dialog.IsDlgItemEnabled(IDC_START_TERMINATE);
  }));
  auto first_gone = std::find_if(dialog.ticks.begin(), dialog.ticks.end(),
                                 [](const ObservedDialog::Tick& t) { return !t.companion_seen; });
  ASSERT_NE(first_gone, dialog.ticks.end());
  EXPECT_EQ(first_gone->button_text, kStart);
  EXPECT_FALSE(FindCompanionOfThisRun() != 0);
  EXPECT_FALSE(dialog.IsDlgItemEnabled(IDC_TRIGGER_UPDATE));
  EXPECT_FALSE(foreign.WaitForEnd(std::chrono::milliseconds(0))) << "the other run's companion still runs";
  foreign.RequestStop();
  EXPECT_EQ(foreign.Wait(), 0);
}

}  // namespace

}  // namespace vostrel
