// The dialog framework through the window system, driven as its user would: a dialog built from a
// template, controls by number, keys, timer and posted commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialog/dialog.h"
#include "dialog/ui_driver.h"
#include "tests/support/pinned_pixels.h"

namespace vostrel {

namespace {

constexpr int kButton = 10;
constexpr int kNotes = 20;
constexpr int kStamp = 30;
constexpr int kCaptionText = 40;
constexpr int kSecondButton = 50;

DialogTemplate TestTemplate() {
  namespace cs = control_style;
  DialogTemplate t;
  t.width = 160;
  t.height = 100;
  t.caption = u"Test dialog";
  t.font_name = u"MS Sans Serif";
  t.font_point_size = 8;
  t.styles = dialog_style::kVisible | dialog_style::kCaption | dialog_style::kSystemMenu;
  t.controls = {
      {kButton, ControlKind::kPushButton, u"&Press", 5, 80, 50, 14, cs::kTabStop},
      {kNotes, ControlKind::kEdit, u"", 5, 15, 150, 40,
       cs::kMultiLine | cs::kAutoHScroll | cs::kHScroll | cs::kVScroll | cs::kBorder | cs::kTabStop},
      {kNoControlId, ControlKind::kStatic, u"Plain label", 5, 5, 150, 8, cs::kGroup},
      {kStamp, ControlKind::kEdit, u"stamp", 60, 60, 95, 12, cs::kReadOnly | cs::kBorder | cs::kTabStop},
      {kCaptionText, ControlKind::kStatic, u"&Name:", 5, 60, 50, 12, cs::kCenterVertically},
      {kSecondButton, ControlKind::kPushButton, u"Other", 60, 80, 50, 14, cs::kTabStop},
  };
  return t;
}

class RecordingDialog : public Dialog {
 public:
  RecordingDialog() : Dialog(TestTemplate()) {}

  bool OnInitDialog() override {
    ++init_calls;
    if (on_init) on_init(*this);
    return true;
  }
  void OnCommand(int command_id) override {
    commands.push_back(command_id);
    command_threads.push_back(std::this_thread::get_id());
    Dialog::OnCommand(command_id);
  }
  void OnOK() override {}  // like the tester: Enter never ends the dialog
  void OnTimer(int timer_id) override { timers.push_back(timer_id); }

  int init_calls = 0;
  std::function<void(Dialog&)> on_init;
  std::vector<int> commands;
  std::vector<std::thread::id> command_threads;
  std::vector<int> timers;
};

bool Contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

class DialogFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dialog_.Create()); }
  RecordingDialog dialog_;
  UiDriver user_{dialog_};
};

// Pixels of the test template for the fonts the dialogs get where the tests run. The template asks for
// "MS Sans Serif", which the Linux machines lack: Qt on the offscreen platform falls back to fontconfig's
// sans, DejaVu Sans, at 8 points and 96 dots per inch, whose base units are 7 x 13 pixels. The numbers are
// what the window shows, not what a formula gives, so that a wrong base unit, a wrong rounding (several
// values here fall on a half: 87.5, 97.5, 162.5, 262.5, all rounded up) or a swapped axis shows.
const PinnedLayout kPinnedLayouts[] = {
    {u"DejaVu Sans",
     8,
     {0, 0, 280, 163},
     {{kButton, {9, 130, 88, 23}},
      {kNotes, {9, 24, 263, 65}},
      {kStamp, {105, 98, 166, 20}},
      {kSecondButton, {105, 130, 88, 23}}}},
    // The Win32 backend, which makes the template's face "MS Shell Dlg": under Wine, with its own fonts, Tahoma
    // 8 at 96 dots per inch, base units 6 x 13 (here 5 and 95 units across and 100 and 60 down fall on
    // halves).
    {u"Tahoma",
     8,
     {0, 0, 240, 163},
     {{kButton, {8, 130, 75, 23}},
      {kNotes, {8, 24, 225, 65}},
      {kStamp, {90, 98, 143, 20}},
      {kSecondButton, {90, 130, 75, 23}}}},
    // The headless backend of the tests, which keeps the template's face with made-up metrics: base units
    // 6 x 13 at 8 points, the same pixels as Tahoma's.
    {u"MS Sans Serif",
     8,
     {0, 0, 240, 163},
     {{kButton, {8, 130, 75, 23}},
      {kNotes, {8, 24, 225, 65}},
      {kStamp, {90, 98, 143, 20}},
      {kSecondButton, {90, 130, 75, 23}}}},
};

TEST_F(DialogFrameworkTest, LaysOutTheTemplateInDialogUnitsOfItsFont) {
  ExpectPinnedLayout(kPinnedLayouts, user_);
  // No sizing border: the size is fixed.
  EXPECT_FALSE(user_.UserCanResize());
  EXPECT_EQ(user_.Caption(), u"Test dialog");
  EXPECT_TRUE(user_.IsVisible());
}

TEST_F(DialogFrameworkTest, ControlsAreAddressedByNumber) {
  EXPECT_EQ(dialog_.GetDlgItemText(kButton), u"&Press");
  EXPECT_EQ(dialog_.GetDlgItemText(kStamp), u"stamp");
  EXPECT_EQ(dialog_.GetDlgItemText(kCaptionText), u"&Name:");
  // Shown without the mnemonic marks.
  EXPECT_EQ(user_.ShownText(kCaptionText), u"Name:");
  EXPECT_EQ(user_.ShownText(kButton), u"Press");

  dialog_.SetDlgItemText(kButton, u"Again");
  dialog_.SetDlgItemText(kStamp, u"05.03.2024 14:07:09:045");
  EXPECT_EQ(dialog_.GetDlgItemText(kButton), u"Again");
  EXPECT_EQ(user_.ShownText(kButton), u"Again");
  EXPECT_EQ(user_.ShownText(kStamp), u"05.03.2024 14:07:09:045");
  EXPECT_EQ(dialog_.GetDlgItemText(kStamp), u"05.03.2024 14:07:09:045");

  EXPECT_TRUE(dialog_.IsDlgItemEnabled(kButton));
  dialog_.EnableDlgItem(kButton, false);
  EXPECT_FALSE(dialog_.IsDlgItemEnabled(kButton));
  EXPECT_FALSE(user_.IsEnabled(kButton));
  dialog_.EnableDlgItem(kButton, true);
  EXPECT_TRUE(dialog_.IsDlgItemEnabled(kButton));

  // A number that names no control is ignored.
  dialog_.SetDlgItemText(999, u"x");
  dialog_.EnableDlgItem(999, true);
  EXPECT_EQ(dialog_.GetDlgItemText(999), u"");
  EXPECT_FALSE(dialog_.IsDlgItemEnabled(999));
  EXPECT_EQ(dialog_.GetDlgItemText(kNoControlId), u"");
}

TEST_F(DialogFrameworkTest, MultiLineFieldKeepsItsLineEnds) {
  struct Case {
    std::u16string set;
    std::u16string read;
    int shown_lines;
  };
  const Case cases[] = {
      {u"", u"", 1},
      {u"one line", u"one line", 1},
      {u"a\r\nb", u"a\r\nb", 2},
      {u"report\r\nEvent set\n", u"report\r\nEvent set\n", 3},  // a bare line feed stays bare
      {u"x\r\n\r\n", u"x\r\n\r\n", 3},
      {u"a\r\r\nb", u"a\r\n\r\nb", 3},  // a lone CR breaks the line and reads back as CR LF
      {u"tab\there  two spaces", u"tab\there  two spaces", 1},
  };
  for (const Case& c : cases) {
    dialog_.SetDlgItemText(kNotes, c.set);
    EXPECT_EQ(dialog_.GetDlgItemText(kNotes), c.read);
    // What is shown: one line per line end, bare line feeds included.
    EXPECT_EQ(user_.ShownLineCount(kNotes), c.shown_lines);
  }
}

TEST_F(DialogFrameworkTest, EnterSendsOkEverywhereButOnAFocusedButtonWhichItPresses) {
  dialog_.SetDlgItemText(kNotes, u"typed");
  user_.PressKey(kNotes, Key::kEnter);
  user_.PressKey(kNotes, Key::kKeypadEnter);
  user_.PressKey(kNotes, Key::kEnter, key_modifier::kShift);
  EXPECT_EQ(dialog_.GetDlgItemText(kNotes), u"typed");

  user_.PressKey(kStamp, Key::kEnter);
  user_.PressKeyOnWindow(Key::kEnter);
  // Each Enter so far reached the dialog as the OK command, and nothing else happened.
  EXPECT_EQ(dialog_.commands, std::vector<int>(5, kIdOk));

  // On the focused button, Enter (the keypad's too) is a press of that button, and no OK.
  user_.PressKey(kButton, Key::kEnter);
  user_.PressKey(kButton, Key::kKeypadEnter);
  EXPECT_EQ(dialog_.commands, (std::vector<int>{kIdOk, kIdOk, kIdOk, kIdOk, kIdOk, kButton, kButton}));
  EXPECT_FALSE(dialog_.IsEnded());
  EXPECT_TRUE(user_.IsVisible());
}

TEST_F(DialogFrameworkTest, CtrlEnterStartsANewLineInTheMultiLineField) {
  dialog_.SetDlgItemText(kNotes, u"ab");
  user_.PressKey(kNotes, Key::kEnter, key_modifier::kCtrl);
  user_.TypeAtEnd(kNotes, u"c");
  EXPECT_EQ(dialog_.GetDlgItemText(kNotes), u"ab\r\nc");
  EXPECT_TRUE(dialog_.commands.empty());
}

// Escape and the close box both end the dialog as Cancel does.
TEST(DialogFrameworkEndTest, EscapeAndTheCloseBoxEndTheDialogWithCancel) {
  const struct {
    const char* label;
    void (*act)(UiDriver&);
  } ways[] = {
      {"Escape", [](UiDriver& user) { user.PressKey(kNotes, Key::kEscape); }},
      {"close box", [](UiDriver& user) { user.CloseWithCloseBox(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.label);
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    UiDriver user{dialog};
    way.act(user);
    EXPECT_EQ(dialog.commands, std::vector<int>{kIdCancel});
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.Result(), kIdCancel);
    EXPECT_FALSE(user.IsVisible());
  }
}

TEST_F(DialogFrameworkTest, ButtonsSendTheirNumbers) {
  user_.Click(kSecondButton);
  user_.PressKey(kButton, Key::kSpace);
  EXPECT_EQ(dialog_.commands, (std::vector<int>{kSecondButton, kButton}));

  // A disabled button sends nothing.
  dialog_.EnableDlgItem(kButton, false);
  user_.Click(kButton);
  EXPECT_EQ(dialog_.commands.size(), 2u);
}

TEST_F(DialogFrameworkTest, MnemonicPressesTheButton) {
  ASSERT_TRUE(user_.PressMnemonic('p'));
  // The button shows itself pressed for a moment before it sends its command.
  EXPECT_TRUE(RunEventsUntil([&] { return !dialog_.commands.empty(); }));
  EXPECT_EQ(dialog_.commands, std::vector<int>{kButton});
}

TEST_F(DialogFrameworkTest, FocusGoesToTheFirstTabStopThatTakesIt) {
  EXPECT_EQ(user_.FocusedControl(), kButton);

  RecordingDialog second;
  second.on_init = [](Dialog& dialog) { dialog.EnableDlgItem(kButton, false); };
  ASSERT_TRUE(second.Create());
  EXPECT_EQ(UiDriver(second).FocusedControl(), kNotes);
}

TEST_F(DialogFrameworkTest, TimerDeliversItsNumber) {
  ASSERT_TRUE(dialog_.SetTimer(7, 1));
  EXPECT_TRUE(RunEventsUntil([&] { return Contains(dialog_.timers, 7); }));
  EXPECT_TRUE(std::all_of(dialog_.timers.begin(), dialog_.timers.end(), [](int id) { return id == 7; }));
}

TEST_F(DialogFrameworkTest, CommandsPostedFromAnotherThreadRunOnTheWindowsThread) {
  bool posted = false;
  std::thread poster([&] { posted = dialog_.PostCommand(1004); });
  poster.join();
  EXPECT_TRUE(posted);
  EXPECT_TRUE(RunEventsUntil([&] { return Contains(dialog_.commands, 1004); }));
  ASSERT_EQ(dialog_.command_threads.size(), 1u);
  EXPECT_EQ(dialog_.command_threads[0], std::this_thread::get_id());
}

TEST_F(DialogFrameworkTest, CommandsPostedAfterTheWindowIsGoneAreDropped) {
  // One post still queued when the window goes, one after.
  EXPECT_TRUE(dialog_.PostCommand(1004));
  dialog_.DestroyWindow();
  bool posted = true;
  std::thread poster([&] { posted = dialog_.PostCommand(1005); });
  poster.join();
  EXPECT_FALSE(posted);
  RunPendingEvents();
  EXPECT_TRUE(dialog_.commands.empty());
}

// A sender faster than the handler must not make the queue grow: posts of a command that is still queued
// merge with it, other commands queue on their own.
TEST_F(DialogFrameworkTest, PostsOfACommandStillQueuedMergeWithIt) {
  std::thread poster([&] {
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(dialog_.PostCommand(1004));
    EXPECT_TRUE(dialog_.PostCommand(1005));
    EXPECT_TRUE(dialog_.PostCommand(1004));
  });
  poster.join();
  RunPendingEvents();
  EXPECT_EQ(dialog_.commands, (std::vector<int>{1004, 1005}));

  // Dispatched, the command is no longer queued: the next post queues it again.
  EXPECT_TRUE(dialog_.PostCommand(1004));
  EXPECT_TRUE(RunEventsUntil([&] { return dialog_.commands.size() == 3; }));
  EXPECT_EQ(dialog_.commands.back(), 1004);
}

// A post made while the handler runs may carry news the handler has missed, so it is not merged into the
// dispatch under way; posts during that handler merge with each other.
TEST(DialogPostTest, APostWhileTheHandlerRunsQueuesTheCommandOnceMore) {
  class Reposting final : public RecordingDialog {
   public:
    void OnCommand(int command_id) override {
      RecordingDialog::OnCommand(command_id);
      if (commands.size() == 1) {
        PostCommand(command_id);
        PostCommand(command_id);
      }
    }
  };
  Reposting dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(dialog.PostCommand(1004));
  EXPECT_TRUE(RunEventsUntil([&] { return dialog.commands.size() >= 2; }));
  RunPendingEvents();
  EXPECT_EQ(dialog.commands, (std::vector<int>{1004, 1004}));
}

// The queued commands go with the window: a dialog whose window was destroyed with a command queued gets
// that command's next post through its next window.
TEST(DialogPostTest, ANewWindowStartsWithNothingQueued) {
  RecordingDialog dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(dialog.PostCommand(1004));
  dialog.DestroyWindow();
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(dialog.PostCommand(1004));
  EXPECT_TRUE(RunEventsUntil([&] { return !dialog.commands.empty(); }));
  RunPendingEvents();
  EXPECT_EQ(dialog.commands, std::vector<int>{1004});
}

TEST(DialogModalTest, DoModalRunsUntilTheDialogEndsAndDestroysTheWindow) {
  RecordingDialog dialog;
  dialog.on_init = [](Dialog& d) {
    // Ends the dialog from inside its loop, the way another thread would: the post is handled once the
    // loop runs.
    std::thread([&d] { d.PostCommand(kIdCancel); }).join();
  };
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(dialog.init_calls, 1);
  EXPECT_FALSE(dialog.HasWindow());
  EXPECT_FALSE(dialog.PostCommand(1));
}

TEST(DialogIconTest, SetIconGivesTheWindowItsIcon) {
  RecordingDialog dialog;
  ASSERT_TRUE(dialog.Create());
  const UiDriver user(dialog);
  EXPECT_FALSE(user.HasIcon());
  Icon icon;
  icon.width = 16;
  icon.height = 16;
  icon.pixels.assign(256, 0xFF2F6FBFu);
  dialog.SetIcon(icon, true);
  dialog.SetIcon(icon, false);
  ASSERT_TRUE(user.HasIcon());
  EXPECT_EQ(user.IconPixel(16, 8, 8), 0xFF2F6FBFu);
}

}  // namespace

}  // namespace vostrel
