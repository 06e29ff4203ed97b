// The Win32 backend's windows against the template: the client area and every control, statics
// included, where the template's dialog units put them for the font the dialog got, counted both by the
// dialog manager (MapDialogRect) and from the font's own measurements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog.h"
#include "dialog/dialog_units.h"
#include "dialog/ui_driver.h"
#include "dialog/win32/win32_dialog_window.h"
#include "dialog/win32/win32_handles.h"
#include "tests/support/pinned_pixels.h"

namespace vostrel {

namespace {

DialogTemplate LayoutTemplate(std::u16string font_name, int point_size) {
  namespace cs = control_style;
  DialogTemplate t;
  // Sizes and places with odd values, so that rounding on either axis shows.
  t.width = 245;
  t.height = 213;
  t.caption = u"Layout";
  t.font_name = std::move(font_name);
  t.font_point_size = point_size;
  t.styles = dialog_style::kPopup | dialog_style::kCaption | dialog_style::kSystemMenu | dialog_style::kModalFrame |
             dialog_style::kSetFont;
  t.controls = {
      {11, ControlKind::kPushButton, u"&One", 95, 192, 70, 14, cs::kTabStop},
      {12, ControlKind::kEdit, u"", 7, 21, 230, 152,
       cs::kMultiLine | cs::kAutoHScroll | cs::kHScroll | cs::kVScroll | cs::kBorder | cs::kTabStop},
      {kNoControlId, ControlKind::kStatic, u"A static line", 7, 7, 230, 8, cs::kGroup},
      {13, ControlKind::kEdit, u"", 108, 176, 130, 12, cs::kReadOnly | cs::kAutoHScroll | cs::kBorder},
      {kNoControlId, ControlKind::kStatic, u"Centred:", 8, 176, 94, 12, cs::kCenterVertically | cs::kGroup},
      {14, ControlKind::kPushButton, u"Two", 168, 192, 70, 14, cs::kTabStop},
      {15, ControlKind::kPushButton, u"Three", 7, 192, 85, 14, cs::kTabStop},
  };
  return t;
}

PixelRect ToPixelRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The dialog manager's conversion of a place and a size in dialog units, each value on its own (as the
// dialog manager sizes a control: not from its converted corners).
PixelRect MappedByDialogManager(HWND dialog, int x, int y, int width, int height) {
  RECT values{x, y, width, height};
  ::MapDialogRect(dialog, &values);
  return {values.left, values.top, values.right, values.bottom};
}

// Base units measured from the font the dialog got: the width of the alphabet and the font's height.
BaseUnits MeasuredBaseUnits(HWND dialog) {
  auto font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
  const WindowDc dc(dialog);
  HGDIOBJ previous = ::SelectObject(dc.Get(), font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc.Get(), &metrics);
  SIZE alphabet{};
  ::GetTextExtentPoint32W(dc.Get(), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &alphabet);
  ::SelectObject(dc.Get(), previous);
  return BaseUnitsFromFont(alphabet.cx, metrics.tmHeight);
}

struct FontCase {
  std::u16string font_name;
  int point_size;
};

class Win32DialogLayoutTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(Win32DialogLayoutTest, ClientAreaAndEveryControlSitWhereTheTemplatesDialogUnitsSay) {
  const DialogTemplate layout = LayoutTemplate(GetParam().font_name, GetParam().point_size);
  Dialog dialog(layout);
  ASSERT_TRUE(dialog.Create());
  HWND window = static_cast<Win32DialogWindow*>(dialog.Window())->Handle();

  // The dialog got the template's point size, not the system font.
  auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW logical{};
  ASSERT_NE(::GetObjectW(font, sizeof(logical), &logical), 0);
  const WindowDc screen(nullptr);
  EXPECT_EQ(-logical.lfHeight, ::MulDiv(GetParam().point_size, ::GetDeviceCaps(screen.Get(), LOGPIXELSY), 72));

  const BaseUnits base = MeasuredBaseUnits(window);
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(ToPixelRect(client), MappedByDialogManager(window, 0, 0, layout.width, layout.height));
  EXPECT_EQ(ToPixelRect(client), DialogUnitsToPixels(0, 0, layout.width, layout.height, base));

  // Children in template order, the statics without a number of their own too.
  std::size_t index = 0;
  for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT), ++index) {
    ASSERT_LT(index, layout.controls.size());
    const ControlTemplate& control = layout.controls[index];
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(ToPixelRect(rect), MappedByDialogManager(window, control.x, control.y, control.width, control.height))
        << "control " << index;
    EXPECT_EQ(ToPixelRect(rect), DialogUnitsToPixels(control.x, control.y, control.width, control.height, base))
        << "control " << index;
  }
  EXPECT_EQ(index, layout.controls.size());
}

INSTANTIATE_TEST_SUITE_P(Fonts, Win32DialogLayoutTest,
                         ::testing::Values(FontCase{u"MS Sans Serif", 8}, FontCase{u"MS Shell Dlg", 8},
                                           FontCase{u"", 8}, FontCase{u"MS Shell Dlg", 12}),
                         // "MSShellDlg12pt"; the system's face where the template names none.
                         [](const ::testing::TestParamInfo<FontCase>& param_info) {
                           std::string name;
                           for (const char16_t c : param_info.param.font_name) {
                             if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) name += static_cast<char>(c);
                           }
                           return (name.empty() ? std::string("SystemFace") : name) +
                                  std::to_string(param_info.param.point_size) + "pt";
                         });

// The faces the dialogs are drawn with where the tests run: the shell's dialog face (which a template naming
// none, or the classic "MS Sans Serif", gets) is Tahoma, as Wine's substitutes say, 8 points of it give base
// units 6 x 13 at 96 dots per inch, and Marlett, whose "r" is the caption's close box, is there. Without
// Wine's own fonts the dialogs are laid out in a host font and the close box is drawn as a letter.
TEST(Win32DialogFontTest, TheShellDialogFaceIsTahomaAndMarlettIsThere) {
  for (const std::u16string face : {u"MS Sans Serif", u"MS Shell Dlg", u""}) {
    SCOPED_TRACE(std::string(face.begin(), face.end()));
    Dialog dialog(LayoutTemplate(face, 8));
    ASSERT_TRUE(dialog.Create());
    const UiDriver user(dialog);
    EXPECT_EQ(user.FontFamily(), u"Tahoma");
    EXPECT_EQ(user.FontPointSize(), 8);
    const BaseUnits base = MeasuredBaseUnits(static_cast<Win32DialogWindow*>(dialog.Window())->Handle());
    EXPECT_EQ(base.x, 6);
    EXPECT_EQ(base.y, 13);
  }

  struct FontTraits {
    static void Close(HFONT font) { ::DeleteObject(font); }
  };
  const WindowDc screen(nullptr);
  const UniqueGuiHandle<HFONT, FontTraits> marlett(
      ::CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Marlett"));
  ASSERT_TRUE(marlett);
  HGDIOBJ previous = ::SelectObject(screen.Get(), marlett.Get());
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(screen.Get(), LF_FACESIZE, face);
  WORD close_glyph = 0;
  ::GetGlyphIndicesW(screen.Get(), L"r", 1, &close_glyph, GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(screen.Get(), previous);
  EXPECT_STREQ(face, L"Marlett");
  EXPECT_NE(close_glyph, 0xFFFF);
}

// The template's styles reach the windows as a resource script's DIALOGEX would give them.
TEST(Win32DialogStylesTest, WindowsCarryTheTemplatesStyles) {
  DialogTemplate layout = LayoutTemplate(u"MS Sans Serif", 8);
  layout.styles |= dialog_style::kAppWindow;
  Dialog dialog(layout);
  ASSERT_TRUE(dialog.Create());
  HWND window = static_cast<Win32DialogWindow*>(dialog.Window())->Handle();
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
  EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  EXPECT_NE(ex_style & WS_EX_DLGMODALFRAME, 0u);  // what DS_MODALFRAME becomes
  EXPECT_NE(ex_style & WS_EX_APPWINDOW, 0u);

  struct Expected {
    int id;
    const wchar_t* class_name;
    DWORD styles;
  };
  const Expected expected[] = {
      {11, L"Button", WS_TABSTOP | BS_PUSHBUTTON},
      {12, L"Edit", WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL},
      {13, L"Edit", ES_READONLY | ES_AUTOHSCROLL},
  };
  for (const Expected& e : expected) {
    HWND control = ::GetDlgItem(window, e.id);
    ASSERT_NE(control, nullptr) << e.id;
    wchar_t class_name[32] = {};
    ::GetClassNameW(control, class_name, 32);
    EXPECT_EQ(::lstrcmpiW(class_name, e.class_name), 0) << e.id;
    const auto control_style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_STYLE));
    EXPECT_EQ(control_style & e.styles, e.styles) << e.id;
    EXPECT_EQ(control_style & ES_WANTRETURN, 0u) << e.id;  // Enter belongs to the dialog
    if (e.class_name == std::wstring_view(L"Edit")) {
      // In a dialog an edit field's border becomes the sunken edge.
      const auto control_ex_style = static_cast<DWORD>(::GetWindowLongPtrW(control, GWL_EXSTYLE));
      EXPECT_TRUE((control_style & WS_BORDER) != 0 || (control_ex_style & WS_EX_CLIENTEDGE) != 0) << e.id;
    }
  }
}

}  // namespace

namespace {

// The big icon is also the one dragged (and drawn when the dialog is minimised). Without an icon the
// system answers with its default one.
TEST(Win32DialogIconTest, TheDragIconIsTheBigIcon) {
  Dialog dialog(LayoutTemplate(u"MS Sans Serif", 8));
  ASSERT_TRUE(dialog.Create());
  HWND window = static_cast<Win32DialogWindow*>(dialog.Window())->Handle();
  EXPECT_EQ(::SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);

  Icon icon;
  icon.width = 16;
  icon.height = 16;
  icon.pixels.assign(256, 0xFF1F3F7Fu);
  dialog.SetIcon(icon, true);
  dialog.SetIcon(icon, false);
  const LRESULT big = ::SendMessageW(window, WM_GETICON, ICON_BIG, 0);
  const LRESULT small = ::SendMessageW(window, WM_GETICON, ICON_SMALL, 0);
  ASSERT_NE(big, 0);
  ASSERT_NE(small, 0);
  EXPECT_NE(big, small);  // each made at its own system size
  EXPECT_EQ(::SendMessageW(window, WM_QUERYDRAGICON, 0, 0), big);

  ICONINFO info{};
  ASSERT_TRUE(::GetIconInfo(reinterpret_cast<HICON>(big), &info));
  const UniqueBitmap colour(info.hbmColor);
  const UniqueBitmap mask(info.hbmMask);
  BITMAP bitmap{};
  ASSERT_NE(::GetObjectW(colour.Get(), sizeof(bitmap), &bitmap), 0);
  EXPECT_EQ(bitmap.bmWidth, ::GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(bitmap.bmHeight, ::GetSystemMetrics(SM_CYICON));
}

}  // namespace

}  // namespace vostrel
