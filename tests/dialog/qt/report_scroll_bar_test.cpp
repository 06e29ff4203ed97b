// The report's edit in the Qt backend offers a horizontal scroll bar only while a line is wider than the
// edit: the simulated driver's record fits, an overlong value does not.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "app/main_dialog_template.h"
#include "app/resource.h"
#include "dialog/dialog.h"
#include "loginparams/login_params.h"
#include "sim/driver_record.h"
#include "tests/support/wait_until.h"

namespace vostrel {

namespace {

// The report as the dialog shows it: CR LF line ends.
std::u16string ShownReport(const VostrelLoginParams& record) {
  std::u16string report;
  record.AppendShownReport(report);
  std::u16string shown;
  for (const char16_t c : report) {
    if (c == u'\n') shown += u'\r';
    shown += c;
  }
  return shown;
}

QPlainTextEdit* ReportEdit() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    for (auto* edit : window->findChildren<QPlainTextEdit*>()) {
      if (edit->isVisible()) return edit;
    }
  }
  return nullptr;
}

// Whether the horizontal scroll bar reaches `visible` once the window system has laid out the text.
bool BarBecomes(bool visible) {
  return WaitUntil(
      [visible] {
        QCoreApplication::processEvents();
        QPlainTextEdit* edit = ReportEdit();
        return edit != nullptr && edit->horizontalScrollBar()->isVisible() == visible;
      },
      std::chrono::seconds(30));
}

TEST(ReportScrollBar, ShownForAnOverlongLineOnlyHiddenForTheSimulatedRecord) {
  Dialog dialog(MainDialogTemplate());
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(WaitUntil([] {
    QCoreApplication::processEvents();
    return ReportEdit() != nullptr;
  }));

  VostrelLoginParams record;
  FillRecordFromMachine(record);
  VostrelLoginParams overlong;
  FillRecordFromMachine(overlong);
  overlong.ServerName = std::u16string(400, u'x') + u".example.com";

  dialog.SetDlgItemText(IDC_USER_INFO, ShownReport(overlong));
  EXPECT_TRUE(BarBecomes(true)) << "a line wider than the edit needs the scroll bar";
  dialog.SetDlgItemText(IDC_USER_INFO, ShownReport(record));
  EXPECT_TRUE(BarBecomes(false)) << "every line of the simulated driver's record fits";
  dialog.SetDlgItemText(IDC_USER_INFO, ShownReport(overlong));
  EXPECT_TRUE(BarBecomes(true));
  dialog.DestroyWindow();
}

}  // namespace

}  // namespace vostrel
