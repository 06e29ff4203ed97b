// Setting the report field's text leaves the field the same way whether the text changed or not: the
// caret at the start with nothing selected, the view at the top left, nothing to undo, not modified. (An
// unchanged text is not set again, which would lay out every line and redraw the scroll bars.)
#include <gtest/gtest.h>

#include <string>

#include "dialog/dialog.h"
#include "dialog/win32/win32_dialog_window.h"

// The dialog's own names, not the Win32 calls that <windows.h> renames.
#undef GetDlgItemText
#undef SetDlgItemText

namespace vostrel {

namespace {

constexpr int kField = 12;

DialogTemplate FieldTemplate() {
  namespace cs = control_style;
  DialogTemplate t;
  t.width = 200;
  t.height = 120;
  t.caption = u"Field";
  t.font_name = u"MS Shell Dlg";
  t.font_point_size = 8;
  t.styles = dialog_style::kPopup | dialog_style::kCaption | dialog_style::kSystemMenu | dialog_style::kModalFrame |
             dialog_style::kSetFont | dialog_style::kVisible;
  t.controls = {{kField, ControlKind::kEdit, u"", 7, 7, 120, 60,
                 cs::kMultiLine | cs::kAutoHScroll | cs::kHScroll | cs::kVScroll | cs::kBorder | cs::kTabStop}};
  return t;
}

// Forty long lines: more than the field shows either way.
std::u16string LongText(char16_t mark) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) {
    text += u"Line ";
    text += mark;
    text += u" " + std::u16string(60, u'x') + u"\r\n";
  }
  return text;
}

TEST(Win32ReportFieldTest, SettingTheTextLeavesTheFieldAsASetDoesWhetherItChangedOrNot) {
  struct Case {
    const char* name;
    char16_t next_mark;
  };
  for (const Case& c : {Case{"the same text again", u'a'}, Case{"another text", u'b'}}) {
    SCOPED_TRACE(c.name);
    Dialog dialog(FieldTemplate());
    ASSERT_TRUE(dialog.Create());
    HWND field = static_cast<Win32DialogWindow*>(dialog.Window())->Control(kField);
    ASSERT_NE(field, nullptr);
    dialog.SetDlgItemText(kField, LongText(u'a'));
    // The person types over the first letter with the same letter (the text stays as it was), selects,
    // and scrolls down and right.
    ::SendMessageW(field, EM_SETSEL, 0, 1);
    ::SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"L"));
    ::SendMessageW(field, EM_SETSEL, 300, 320);
    ::SendMessageW(field, WM_VSCROLL, SB_BOTTOM, 0);
    ::SendMessageW(field, WM_HSCROLL, SB_RIGHT, 0);
    ASSERT_EQ(dialog.GetDlgItemText(kField), LongText(u'a'));
    ASSERT_NE(::SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    ASSERT_NE(::GetScrollPos(field, SB_HORZ), 0);
    ASSERT_TRUE(::SendMessageW(field, EM_CANUNDO, 0, 0));
    ASSERT_TRUE(::SendMessageW(field, EM_GETMODIFY, 0, 0));

    dialog.SetDlgItemText(kField, LongText(c.next_mark));

    EXPECT_EQ(dialog.GetDlgItemText(kField), LongText(c.next_mark));
    DWORD start = 1;
    DWORD end = 1;
    ::SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(::SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(::GetScrollPos(field, SB_HORZ), 0);
    EXPECT_FALSE(::SendMessageW(field, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(::SendMessageW(field, EM_GETMODIFY, 0, 0));
  }
}

}  // namespace

}  // namespace vostrel
