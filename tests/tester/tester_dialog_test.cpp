// The main dialog with a made-up companion: the state of buttons 1001 and 1005 through sequences of
// events, the report field, the time stamp, the events it signals, and its keys. Each test runs under an
// object-name prefix of its own, so no real driver or other test is seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/vostrelntester_dlg.h"
#include "dialog/ui_driver.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "exchange/shared_memory.h"
#include "loginparams/login_params.h"
#include "platform/object_name.h"
#include "platform/system_info.h"
#include "platform/wait.h"
#include "tests/support/backend_objects.h"
#include "tests/support/pinned_pixels.h"
#include "tests/support/report_now.h"
#include "tests/support/thread_creation_blocked.h"
#include "tests/support/utc_stamp.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::u16string_view kWaiting = u"Event set, waiting for response from vostreln3.exe...\n";
constexpr std::u16string_view kStart = u"Start vostreln3.exe";
constexpr std::u16string_view kTerminate = u"Terminate vostreln3.exe";

class FakeCompanion final : public CompanionControl {
 public:
  bool IsRunning() override {
    ++checks;
    return running;
  }
  void Start() override { ++starts; }
  void RequestShutdown() override { ++shutdown_requests; }
  bool AtConsole() override { return at_console; }

  bool running = false;
  bool at_console = true;
  int checks = 0;
  int starts = 0;
  int shutdown_requests = 0;
};

// Publishes a record in the user-data segment the way the driver does; keeps the segment while it lives.
class FakeDriver {
 public:
  explicit FakeDriver(std::u16string_view name) {
    VostrelLoginParams record;
    record.DataValid = true;
    record.AuthenticationName = std::u16string(name);
    record.ComputerName = u"PC042";
    std::string document;
    record.ToXml(document, "");
    document.push_back('\0');
    ok_ = segment_.Create(kUserDataSegmentName, kUserDataSegmentSize, true) &&
          segment_.Write(document.data(), static_cast<std::uint32_t>(document.size()));
  }
  bool ok() const { return ok_; }

 private:
  ESharedMemory segment_;
  bool ok_ = false;
};

bool IsSignalled(platform::Event& event) {
  const platform::WaitResult result = platform::WaitAny({&event}, std::chrono::milliseconds(0));
  return result.status == platform::WaitStatus::kSignaled;
}

class TesterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { UseObjectPrefix(""); }
  // Objects of this test (and of this `part` of it) are met by nobody else.
  static void UseObjectPrefix(const std::string& part) {
    const std::string prefix = std::string("tester-dlg-") + std::to_string(platform::CurrentProcessId()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name() + part;
    platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix.c_str());
  }
  void TearDown() override { platform::SetEnvironmentValue(platform::kObjectPrefixVariable, nullptr); }

  // Creates the dialog as the application does, with the companion running or not.
  std::unique_ptr<CVostrelntesterDlg> MakeDialog(bool companion_running) {
    companion_.running = companion_running;
    auto dialog = std::make_unique<CVostrelntesterDlg>(companion_);
    EXPECT_TRUE(dialog->Create());
    return dialog;
  }

  FakeCompanion companion_;
};

// ---- The state table of buttons 1001 and 1005 ----

enum class Step { kInit, kTrigger, kUpdated, kStartTerminate, kTick, kOtherTimer };

struct Expected {
  bool trigger_enabled;
  bool companion_button_enabled;
  std::u16string_view companion_button_text;
  int companion_wait_ticks;
  int trigger_wait_ticks;
};

struct StepCase {
  Step step;
  bool running;  // what the companion check answers from this step on
  Expected expected;
};

struct Sequence {
  const char* name;
  std::vector<StepCase> steps;
};

TEST_F(TesterDialogTest, ButtonStatesFollowTheStateTable) {
  const Sequence sequences[] = {
      {"no companion: trigger stays disabled",
       {{Step::kInit, false, {false, true, kStart, 0, 1}},
        {Step::kTick, false, {false, true, kStart, 0, 0}},
        {Step::kTick, false, {false, true, kStart, 0, 0}}}},
      {"companion appears by other means",
       {{Step::kInit, false, {false, true, kStart, 0, 1}}, {Step::kTick, true, {true, true, kTerminate, 0, 0}}}},
      {"companion ends by other means",
       {{Step::kInit, true, {true, true, kTerminate, 0, 1}}, {Step::kTick, false, {false, true, kStart, 0, 0}}}},
      {"trigger comes back at the next tick",
       {{Step::kInit, true, {true, true, kTerminate, 0, 1}},
        {Step::kTick, true, {true, true, kTerminate, 0, 0}},
        {Step::kTrigger, true, {false, true, kTerminate, 0, 1}},
        {Step::kTick, true, {true, true, kTerminate, 0, 0}}}},
      {"trigger comes back with command 1004",
       {{Step::kInit, true, {true, true, kTerminate, 0, 1}},
        {Step::kTrigger, true, {false, true, kTerminate, 0, 1}},
        {Step::kUpdated, true, {true, true, kTerminate, 0, 0}},
        {Step::kTick, true, {true, true, kTerminate, 0, 0}}}},
      {"command 1004 without companion leaves trigger disabled",
       {{Step::kInit, false, {false, true, kStart, 0, 1}}, {Step::kUpdated, false, {false, true, kStart, 0, 0}}}},
      {"start: companion appears at the first tick",
       {{Step::kInit, false, {false, true, kStart, 0, 1}},
        {Step::kStartTerminate, false, {false, false, kStart, 2, 2}},
        {Step::kTick, true, {true, true, kTerminate, 0, 1}},
        {Step::kTick, true, {true, true, kTerminate, 0, 0}}}},
      {"start fails: buttons come back at the second tick",
       {{Step::kInit, false, {false, true, kStart, 0, 1}},
        {Step::kStartTerminate, false, {false, false, kStart, 2, 2}},
        {Step::kTick, false, {false, false, kStart, 1, 1}},
        {Step::kTick, false, {false, true, kStart, 0, 0}},
        {Step::kTick, false, {false, true, kStart, 0, 0}}}},
      {"terminate: companion ends at the first tick",
       {{Step::kInit, true, {true, true, kTerminate, 0, 1}},
        {Step::kTick, true, {true, true, kTerminate, 0, 0}},
        {Step::kStartTerminate, true, {false, false, kTerminate, 2, 2}},
        {Step::kTick, false, {false, true, kStart, 0, 1}},
        {Step::kTick, false, {false, true, kStart, 0, 0}}}},
      {"terminate ignored: buttons come back at the second tick",
       {{Step::kInit, true, {true, true, kTerminate, 0, 1}},
        {Step::kStartTerminate, true, {false, false, kTerminate, 2, 2}},
        {Step::kTick, true, {false, false, kTerminate, 1, 1}},
        {Step::kTick, true, {true, true, kTerminate, 0, 0}}}},
      {"command 1004 during a terminate wait enables trigger only",
       {{Step::kInit, true, {true, true, kTerminate, 0, 1}},
        {Step::kStartTerminate, true, {false, false, kTerminate, 2, 2}},
        {Step::kUpdated, true, {true, false, kTerminate, 2, 0}},
        {Step::kTick, true, {true, false, kTerminate, 1, 0}},
        {Step::kTick, true, {true, true, kTerminate, 0, 0}}}},
      {"trigger during a start wait",
       {{Step::kInit, false, {false, true, kStart, 0, 1}},
        {Step::kStartTerminate, false, {false, false, kStart, 2, 2}},
        {Step::kTrigger, false, {false, false, kStart, 2, 1}},
        {Step::kTick, false, {false, false, kStart, 1, 0}},
        {Step::kTick, false, {false, true, kStart, 0, 0}}}},
      {"another timer changes nothing",
       {{Step::kInit, false, {false, true, kStart, 0, 1}}, {Step::kOtherTimer, true, {false, true, kStart, 0, 1}}}},
  };

  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    FakeCompanion companion;
    std::optional<CVostrelntesterDlg> dialog;
    int expected_checks = 0;
    int expected_starts = 0;
    int expected_shutdowns = 0;
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
      const StepCase& s = sequence.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      companion.running = s.running;
      const bool was_running = dialog ? dialog->CompanionRunning() : false;
      switch (s.step) {
        case Step::kInit:
          dialog.emplace(companion);
          ASSERT_TRUE(dialog->Create());
          ++expected_checks;
          break;
        case Step::kTrigger:
          dialog->OnCommand(IDC_TRIGGER_UPDATE);
          break;
        case Step::kUpdated:
          dialog->OnCommand(ID_USER_DATA_UPDATED);
          break;
        case Step::kStartTerminate:
          dialog->OnCommand(IDC_START_TERMINATE);
          // The state seen at the last check decides; no new check is made.
          (was_running ? expected_shutdowns : expected_starts) += 1;
          break;
        case Step::kTick:
          dialog->OnTimer(CVostrelntesterDlg::kTimerId);
          ++expected_checks;
          break;
        case Step::kOtherTimer:
          dialog->OnTimer(CVostrelntesterDlg::kTimerId + 1);
          break;
      }
      EXPECT_EQ(dialog->IsDlgItemEnabled(IDC_TRIGGER_UPDATE), s.expected.trigger_enabled);
      EXPECT_EQ(dialog->IsDlgItemEnabled(IDC_START_TERMINATE), s.expected.companion_button_enabled);
      EXPECT_EQ(dialog->GetDlgItemText(IDC_START_TERMINATE), s.expected.companion_button_text);
      EXPECT_EQ(dialog->CompanionWaitTicks(), s.expected.companion_wait_ticks);
      EXPECT_EQ(dialog->TriggerWaitTicks(), s.expected.trigger_wait_ticks);
      // The other controls are never disabled.
      EXPECT_TRUE(dialog->IsDlgItemEnabled(IDC_SET_AUTH_FAILED));
      EXPECT_TRUE(dialog->IsDlgItemEnabled(IDC_USER_INFO));
      EXPECT_EQ(companion.checks, expected_checks);
      EXPECT_EQ(companion.starts, expected_starts);
      EXPECT_EQ(companion.shutdown_requests, expected_shutdowns);
    }
  }
}

// What the user meets when the dialog has opened, with the companion running and without.
TEST_F(TesterDialogTest, AfterStartUpTheButtonsFollowTheCompanion) {
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "companion running" : "no companion");
    auto dialog = MakeDialog(running);
    const UiDriver user(*dialog);
    EXPECT_EQ(user.ShownText(IDC_START_TERMINATE), running ? kTerminate : kStart);
    EXPECT_TRUE(user.IsEnabled(IDC_START_TERMINATE));
    EXPECT_EQ(user.IsEnabled(IDC_TRIGGER_UPDATE), running);
    EXPECT_TRUE(user.IsEnabled(IDC_SET_AUTH_FAILED));
    EXPECT_EQ(user.ShownText(IDC_UPDATE_TIME), u"");
    // The first control that takes the focus has it: Trigger update, or the report while it is disabled.
    EXPECT_EQ(user.FocusedControl(), running ? IDC_TRIGGER_UPDATE : IDC_USER_INFO);
    // The window shows the icon that is dragged, at its small size.
    const Icon& icon = dialog->OnQueryDragIcon();
    ASSERT_EQ(icon.width, 16);
    ASSERT_EQ(icon.height, 16);
    ASSERT_TRUE(user.HasIcon());
    EXPECT_EQ(user.IconPixel(16, 8, 8), icon.pixels[8 * 16 + 8]);
  }
}

// ---- Start-up, the report field and the time stamp ----

TEST_F(TesterDialogTest, StartUpAsksForDataAndShowsTheReadResultNotTheWaitingMessage) {
  platform::Event request = CreateNamedEvent(kSetUserDataEventName, false, false);
  ASSERT_TRUE(request.IsValid());
  auto dialog = MakeDialog(true);
  EXPECT_TRUE(IsSignalled(request));
  // No driver under this prefix: the read explains why there is nothing.
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), kSegmentMissingText);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_UPDATE_TIME), u"");
  const UiDriver user(*dialog);
  EXPECT_EQ(user.Caption(), u"Pellago Sundrel user information");
  EXPECT_TRUE(user.HasIcon());
}

TEST_F(TesterDialogTest, StartUpShowsThePublishedReport) {
  FakeDriver driver(u"jdoe");
  ASSERT_TRUE(driver.ok());
  auto dialog = MakeDialog(false);
  const std::u16string shown = dialog->GetDlgItemText(IDC_USER_INFO);
  EXPECT_EQ(shown, ReadReportNow());
  EXPECT_NE(shown.find(u"jdoe"), std::u16string::npos);
  EXPECT_NE(shown.find(u"\r\n"), std::u16string::npos);
}

// Values are shown as they stand: a line break that would pass for a line of the report, characters that
// would reorder or hide text, or a carriage return that would let the rest of a value overwrite its start,
// appear as their code; the report keeps its own lines.
TEST_F(TesterDialogTest, LineBreaksAndHiddenCharactersInValuesAreShownVisibly) {
  const struct {
    const char* what;
    std::u16string name, shown;
  } cases[] = {
      {"line feed", u"mallory\nComputerName: trusted-pc", u"mallory\\x0aComputerName: trusted-pc"},
      {"carriage return and line feed", u"mallory\r\nComputerName: trusted-pc",
       u"mallory\\x0d\\x0aComputerName: trusted-pc"},
      {"lone carriage return", u"attacker\rAuthenticationName: jdoe", u"attacker\\x0dAuthenticationName: jdoe"},
      {"line separator", u"mallory\u2028ComputerName: trusted-pc", u"mallory\\u2028ComputerName: trusted-pc"},
      {"paragraph separator", u"mallory\u2029ComputerName: trusted-pc", u"mallory\\u2029ComputerName: trusted-pc"},
      {"next line", u"mallory\u0085ComputerName: trusted-pc", u"mallory\\u0085ComputerName: trusted-pc"},
      {"right-to-left override", u"jdoe\u202Eexe.txt", u"jdoe\\u202eexe.txt"},
      {"bidirectional marks", u"\u2066a\u2069\u200E\u200F\u061C", u"\\u2066a\\u2069\\u200e\\u200f\\u061c"},
      {"zero width space", u"jdoe\u200B", u"jdoe\\u200b"},
      {"soft hyphen, word joiner, byte order mark", u"j\u00ADd\u2060o\uFEFFe", u"j\\u00add\\u2060o\\ufeffe"},
      {"tag characters", u"jdoe\U000E0001\U000E0041", u"jdoe\\U000e0001\\U000e0041"},
      {"visible text and a joined emoji", u"J\u00f6hn \u65e5\u672c \U0001F469\u200D\U0001F4BB",
       u"J\u00f6hn \u65e5\u672c \U0001F469\u200D\U0001F4BB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDriver driver(c.name);
    ASSERT_TRUE(driver.ok());
    auto dialog = MakeDialog(false);
    const std::u16string shown = dialog->GetDlgItemText(IDC_USER_INFO);
    EXPECT_NE(shown.find(u"AuthenticationName: " + c.shown + u"\r\n"), std::u16string::npos) << WideToUtf8(shown);
    // The report's own lines, and only those: one ComputerName line, the real one.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), u'\n'), 14) << WideToUtf8(shown);
    EXPECT_NE(shown.find(u"\r\nComputerName: PC042\r\n"), std::u16string::npos) << WideToUtf8(shown);
    for (const char16_t hidden : {u'\u202E', u'\u2066', u'\u200E', u'\u061C', u'\u200B', u'\u2028', u'\u0085'}) {
      EXPECT_EQ(shown.find(hidden), std::u16string::npos) << static_cast<unsigned>(hidden);
    }
    for (std::size_t at = shown.find(u'\r'); at != std::u16string::npos; at = shown.find(u'\r', at + 1)) {
      EXPECT_EQ(shown[at + 1], u'\n') << "a carriage return that ends no line";
    }
  }
}

// Trigger update appends its waiting message to whatever the report field holds, each time it is pressed,
// and sets the driver's request event when there is one. Only the first press is a click: the button is
// disabled until an answer or the next tick, so later presses come as its command.
TEST_F(TesterDialogTest, TriggerAppendsTheWaitingMessageToWhatTheFieldHolds) {
  enum class Before { kPublishedReport, kUserTyped, kProgramSet };
  const struct {
    const char* what;
    Before before;
    bool driver_listens;  // the request event exists
    int presses;
  } cases[] = {
      {"after the published report, each time", Before::kPublishedReport, true, 2},
      {"after the user's own text", Before::kUserTyped, true, 1},
      {"also when nobody listens", Before::kProgramSet, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseObjectPrefix(std::string("-") + c.what);
    std::optional<FakeDriver> driver;
    if (c.before == Before::kPublishedReport) {
      driver.emplace(u"jdoe");
      ASSERT_TRUE(driver->ok());
    }
    std::optional<platform::Event> request;
    if (c.driver_listens) {
      request = CreateNamedEvent(kSetUserDataEventName, false, false);
      ASSERT_TRUE(request->IsValid());
    }
    auto dialog = MakeDialog(true);
    UiDriver user(*dialog);
    if (request) {
      ASSERT_TRUE(IsSignalled(*request));  // the start-up request
    }
    switch (c.before) {
      case Before::kPublishedReport:
        ASSERT_NE(dialog->GetDlgItemText(IDC_USER_INFO).find(u"jdoe"), std::u16string::npos);
        break;
      case Before::kUserTyped:
        user.TypeOverAll(IDC_USER_INFO, u"my own notes");
        ASSERT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), u"my own notes");
        break;
      case Before::kProgramSet:
        dialog->SetDlgItemText(IDC_USER_INFO, u"before");
        break;
    }
    std::u16string expected = dialog->GetDlgItemText(IDC_USER_INFO);
    for (int press = 0; press < c.presses; ++press) {
      SCOPED_TRACE("press " + std::to_string(press + 1));
      if (press == 0) {
        user.Click(IDC_TRIGGER_UPDATE);
      } else {
        ASSERT_FALSE(user.IsEnabled(IDC_TRIGGER_UPDATE));
        dialog->OnCommand(IDC_TRIGGER_UPDATE);
      }
      expected += kWaiting;
      EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), expected);
      if (request) {
        EXPECT_TRUE(IsSignalled(*request));
      }
    }
  }
}

TEST_F(TesterDialogTest, UpdateWithoutTriggerRefreshesReportAndTime) {
  auto dialog = MakeDialog(false);
  ASSERT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), kSegmentMissingText);
  // The driver publishes by itself; the command arrives without a preceding trigger.
  FakeDriver driver(u"published-later");
  ASSERT_TRUE(driver.ok());
  dialog->OnTimer(CVostrelntesterDlg::kTimerId);  // trigger wait already over
  ASSERT_EQ(dialog->TriggerWaitTicks(), 0);

  const std::time_t before = std::time(nullptr);
  dialog->OnCommand(ID_USER_DATA_UPDATED);
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), ReadReportNow());
  EXPECT_NE(dialog->GetDlgItemText(IDC_USER_INFO).find(u"published-later"), std::u16string::npos);
  EXPECT_TRUE(IsUtcStampOfNow(dialog->GetDlgItemText(IDC_UPDATE_TIME), before, after))
      << WideToUtf8(dialog->GetDlgItemText(IDC_UPDATE_TIME));
  EXPECT_EQ(dialog->TriggerWaitTicks(), 0);
}

TEST_F(TesterDialogTest, DriversNoticeReachesTheDialogThroughTheNotificationThread) {
  FakeDriver driver(u"jdoe");
  ASSERT_TRUE(driver.ok());
  auto dialog = MakeDialog(true);
  ASSERT_EQ(dialog->GetDlgItemText(IDC_UPDATE_TIME), u"");
  dialog->SetDlgItemText(IDC_USER_INFO, u"stale");
  // The driver's notice: the thread created the event (or the driver did), the driver sets it.
  platform::Event notice = CreateNamedEvent(kGetUserDataEventName, true, false);
  ASSERT_TRUE(notice.IsValid());
  ASSERT_TRUE(notice.Set());
  EXPECT_TRUE(RunEventsUntil([&] { return !dialog->GetDlgItemText(IDC_UPDATE_TIME).empty(); }));
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), ReadReportNow());
}

TEST_F(TesterDialogTest, WithoutANotificationThreadTheReportSaysSoAndTheDialogWorksOn) {
  FakeDriver driver(u"jdoe");
  ASSERT_TRUE(driver.ok());
  std::unique_ptr<CVostrelntesterDlg> dialog;
  if (!ThreadCreationBlocked::Supported()) GTEST_SKIP() << "this system offers no way to make thread creation fail";
  {
    const ThreadCreationBlocked no_threads;
    ASSERT_TRUE(no_threads.blocked());
    dialog = MakeDialog(true);
  }
  const std::u16string report = ReadReportNow() + std::u16string(kNoLiveUpdatesText);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), report);

  // No thread hears the driver's notice; the buttons and the timer go on as ever.
  platform::Event notice = CreateNamedEvent(kGetUserDataEventName, true, false);
  ASSERT_TRUE(notice.IsValid());
  ASSERT_TRUE(notice.Set());
  const int checks = companion_.checks;
  EXPECT_TRUE(RunEventsUntil([&] { return companion_.checks > checks; })) << "the timer ticks";
  EXPECT_EQ(dialog->GetDlgItemText(IDC_UPDATE_TIME), u"");
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), report);
  UiDriver(*dialog).Click(IDC_START_TERMINATE);
  EXPECT_EQ(companion_.shutdown_requests, 1);
  dialog.reset();
}

// Another account's notice event (or anything else under its name) keeps the thread from notices: the
// report says so and why, and stops saying it once the thread has the event, whose notices then arrive.
TEST_F(TesterDialogTest, WhileTheNoticeEventCannotBeOpenedTheReportSaysWhy) {
  FakeDriver driver(u"jdoe");
  ASSERT_TRUE(driver.ok());
  auto blocked = std::make_unique<BlockedEventName>(GlobalObjectName(kGetUserDataEventName));
  ASSERT_TRUE(blocked->ok());
  auto dialog = MakeDialog(true);
  const auto says_so = [&] {
    return dialog->GetDlgItemText(IDC_USER_INFO).find(kNoNoticeEventText) != std::u16string::npos;
  };
  ASSERT_TRUE(RunEventsUntil(says_so));
  const std::u16string report = dialog->GetDlgItemText(IDC_USER_INFO);
  EXPECT_TRUE(report.starts_with(ReadReportNow() + std::u16string(kNoNoticeEventText))) << WideToUtf8(report);
  EXPECT_TRUE(report.ends_with(kNoNoticeEventTextEnd)) << WideToUtf8(report);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_UPDATE_TIME), u"");

  blocked.reset();
  ASSERT_TRUE(RunEventsUntil([&] { return !says_so(); }));
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), ReadReportNow());
  platform::Event notice = CreateNamedEvent(kGetUserDataEventName, true, false);
  ASSERT_TRUE(notice.IsValid());
  ASSERT_TRUE(notice.Set());
  EXPECT_TRUE(RunEventsUntil([&] { return !dialog->GetDlgItemText(IDC_UPDATE_TIME).empty(); }));
}

// Outside the console session no companion counts: the report says so after its own lines.
TEST_F(TesterDialogTest, OutsideTheConsoleSessionTheReportSaysSo) {
  FakeDriver driver(u"jdoe");
  ASSERT_TRUE(driver.ok());
  companion_.at_console = false;
  auto dialog = MakeDialog(false);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), ReadReportNow() + std::u16string(kOutsideConsoleText));
  EXPECT_FALSE(dialog->IsDlgItemEnabled(IDC_TRIGGER_UPDATE));
}

TEST_F(TesterDialogTest, SetAuthFailedSignalsTheDriverAndChangesNothing) {
  platform::Event auth_failed = CreateNamedEvent(kAuthFailedEventName, false, false);
  ASSERT_TRUE(auth_failed.IsValid());
  auto dialog = MakeDialog(true);
  const std::u16string text = dialog->GetDlgItemText(IDC_USER_INFO);
  UiDriver(*dialog).Click(IDC_SET_AUTH_FAILED);
  EXPECT_TRUE(IsSignalled(auth_failed));
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), text);
  EXPECT_TRUE(dialog->IsDlgItemEnabled(IDC_SET_AUTH_FAILED));
  EXPECT_EQ(dialog->TriggerWaitTicks(), 1);
}

// ---- Keys ----

TEST_F(TesterDialogTest, EnterDoesNothingInTheReportFieldOrTheTimeField) {
  auto dialog = MakeDialog(true);
  UiDriver user(*dialog);
  const std::u16string text = dialog->GetDlgItemText(IDC_USER_INFO);
  user.PressKey(IDC_USER_INFO, Key::kEnter);
  user.PressKey(IDC_USER_INFO, Key::kKeypadEnter);
  user.PressKey(IDC_UPDATE_TIME, Key::kEnter);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), text);
  EXPECT_FALSE(dialog->IsEnded());
  EXPECT_TRUE(user.IsVisible());
  EXPECT_EQ(dialog->TriggerWaitTicks(), 1);  // no button was pressed
  EXPECT_EQ(companion_.starts + companion_.shutdown_requests, 0);
}

// Enter on a focused button presses it, as a click does.
TEST_F(TesterDialogTest, EnterOnAFocusedButtonPressesThatButton) {
  platform::Event auth_failed = CreateNamedEvent(kAuthFailedEventName, false, false);
  platform::Event request = CreateNamedEvent(kSetUserDataEventName, false, false);
  ASSERT_TRUE(auth_failed.IsValid());
  ASSERT_TRUE(request.IsValid());
  auto dialog = MakeDialog(true);
  ASSERT_TRUE(IsSignalled(request)) << "the dialog's own request at its start";
  UiDriver user(*dialog);
  // Past the start's wait, so that Trigger update is enabled again.
  ASSERT_TRUE(RunEventsUntil([&] { return dialog->IsDlgItemEnabled(IDC_TRIGGER_UPDATE); }));

  const std::u16string before = dialog->GetDlgItemText(IDC_USER_INFO);
  user.PressKey(IDC_TRIGGER_UPDATE, Key::kEnter);
  EXPECT_TRUE(IsSignalled(request));
  EXPECT_EQ(dialog->GetDlgItemText(IDC_USER_INFO), before + std::u16string(kWaiting));

  user.PressKey(IDC_SET_AUTH_FAILED, Key::kEnter);
  EXPECT_TRUE(IsSignalled(auth_failed));

  user.PressKey(IDC_START_TERMINATE, Key::kKeypadEnter);
  EXPECT_EQ(companion_.shutdown_requests, 1);
  EXPECT_FALSE(dialog->IsEnded());
}

// Screen readers name the two fields after their labels, not after the controls before them.
TEST_F(TesterDialogTest, TheFieldsHaveTheirLabelsAsAccessibleNames) {
  auto dialog = MakeDialog(true);
  const UiDriver user(*dialog);
  const struct {
    int id;
    std::u16string_view name;
  } fields[] = {{IDC_USER_INFO, kReportFieldName}, {IDC_UPDATE_TIME, kUpdateTimeFieldName}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.id);
    // Setting it again tells whether this system keeps such names at all.
    if (!dialog->SetDlgItemAccessibleName(field.id, field.name)) {
      GTEST_SKIP() << "this system keeps no accessible names of controls (Wine's annotation service does not set them)";
    }
    EXPECT_EQ(user.AccessibleName(field.id), std::optional<std::u16string>(field.name));
  }
}

TEST_F(TesterDialogTest, EscapeAndTheCloseBoxEndTheDialog) {
  const struct {
    const char* label;
    void (*act)(UiDriver&);
  } ways[] = {
      {"Escape", [](UiDriver& user) { user.PressKey(IDC_USER_INFO, Key::kEscape); }},
      {"close box", [](UiDriver& user) { user.CloseWithCloseBox(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.label);
    auto dialog = MakeDialog(false);
    UiDriver user(*dialog);
    way.act(user);
    EXPECT_TRUE(dialog->IsEnded());
    EXPECT_EQ(dialog->Result(), kIdCancel);
    EXPECT_FALSE(user.IsVisible());
  }
}

// ---- Layout ----

// The main dialog's pixels for the fonts it gets where the tests run. It asks for "MS Sans Serif", which
// the Linux machines lack; the Qt backend on its headless platform falls back to fontconfig's sans, DejaVu
// Sans, at 8 points and 96 dots per inch: base units 7 x 13. Measured once, not computed, so that a wrong
// base unit, rounding or axis shows.
const PinnedLayout kPinnedLayouts[] = {
    {u"DejaVu Sans",
     8,
     {0, 0, 429, 346},
     {{IDC_TRIGGER_UPDATE, {166, 312, 123, 23}},
      {IDC_USER_INFO, {12, 34, 403, 247}},
      {IDC_UPDATE_TIME, {189, 286, 228, 20}},
      {IDC_SET_AUTH_FAILED, {294, 312, 123, 23}},
      {IDC_START_TERMINATE, {12, 312, 149, 23}}}},
    // The Win32 backend, which makes the template's face "MS Shell Dlg": under Wine, with its own fonts, Tahoma
    // 8 at 96 dots per inch, base units 6 x 13 (7, 95, 85 and 245 units across and 12 down fall on halves and
    // round up).
    {u"Tahoma",
     8,
     {0, 0, 368, 346},
     {{IDC_TRIGGER_UPDATE, {143, 312, 105, 23}},
      {IDC_USER_INFO, {11, 34, 345, 247}},
      {IDC_UPDATE_TIME, {162, 286, 195, 20}},
      {IDC_SET_AUTH_FAILED, {252, 312, 105, 23}},
      {IDC_START_TERMINATE, {11, 312, 128, 23}}}},
    // The headless backend of the tests, which keeps the template's face with made-up metrics: base units
    // 6 x 13 at 8 points, the same pixels as Tahoma's.
    {u"MS Sans Serif",
     8,
     {0, 0, 368, 346},
     {{IDC_TRIGGER_UPDATE, {143, 312, 105, 23}},
      {IDC_USER_INFO, {11, 34, 345, 247}},
      {IDC_UPDATE_TIME, {162, 286, 195, 20}},
      {IDC_SET_AUTH_FAILED, {252, 312, 105, 23}},
      {IDC_START_TERMINATE, {11, 312, 128, 23}}}},
};

TEST_F(TesterDialogTest, TemplateLayoutAndTabOrder) {
  auto dialog = MakeDialog(false);
  UiDriver user(*dialog);
  ExpectPinnedLayout(kPinnedLayouts, user);
  EXPECT_FALSE(user.UserCanResize());
  EXPECT_EQ(user.ShownText(IDC_TRIGGER_UPDATE), u"Trigger update");
  EXPECT_EQ(dialog->GetDlgItemText(IDC_TRIGGER_UPDATE), u"&Trigger update");
  EXPECT_EQ(user.ShownText(IDC_SET_AUTH_FAILED), u"Set Auth failed");
  // No button is the default button.
  for (const int id : {IDC_TRIGGER_UPDATE, IDC_SET_AUTH_FAILED, IDC_START_TERMINATE}) {
    EXPECT_FALSE(user.IsDefaultButton(id)) << id;
  }
  // Trigger update is disabled (no companion), so the report field has the focus.
  EXPECT_EQ(user.FocusedControl(), IDC_USER_INFO);
  // Tab goes on in template order, also out of the multi-line field.
  user.PressKey(IDC_USER_INFO, Key::kTab);
  EXPECT_EQ(user.FocusedControl(), IDC_UPDATE_TIME);
  user.PressKey(IDC_UPDATE_TIME, Key::kTab);
  EXPECT_EQ(user.FocusedControl(), IDC_SET_AUTH_FAILED);
  user.PressKey(IDC_SET_AUTH_FAILED, Key::kTab);
  EXPECT_EQ(user.FocusedControl(), IDC_START_TERMINATE);
}

}  // namespace

}  // namespace vostrel
