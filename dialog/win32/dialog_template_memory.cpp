/*
 * Builds, as a vector of 16-bit words, an extended Win32 dialog template in memory, as a resource
 * compiler would write it. TemplateWriter appends words, double words, signed coordinates and
 * zero-terminated UTF-16 strings. BuildDialogTemplateMemory writes the header, then one
 * double-word-aligned item per control. The library's style bits become Win32 window styles
 * through DialogWindowStyles and ControlWindowStyles, and DialogFontFace chooses the face name.
 */
#include "dialog/win32/dialog_template_memory.h"

#include <string>

namespace vostrel {

namespace {

// Predefined classes by atom, as a resource compiler writes them.
constexpr WORD kButtonClassAtom = 0x0080;
constexpr WORD kEditClassAtom = 0x0081;
constexpr WORD kStaticClassAtom = 0x0082;

// Positions are counted in words, so an odd count means the next word would start two bytes past a
// double-word boundary.
class TemplateWriter {
 public:
  void Word(WORD value) { words_.push_back(value); }
  void Dword(DWORD value) {
    // The low word comes first, matching the little-endian layout of a DWORD.
    Word(static_cast<WORD>(value & 0xFFFFu));
    Word(static_cast<WORD>(value >> 16));
  }
  // Negative values keep their two's-complement bits: -5 is written as 0xFFFB.
  void Short(int value) { Word(static_cast<WORD>(static_cast<std::int16_t>(value))); }
  void String(std::u16string_view text) {
    for (const char16_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  void AlignToDword() {
    // One zero word pads an odd count back to a double-word boundary.
    if (words_.size() % 2 != 0) Word(0);
  }
  std::vector<WORD> Take() { return std::move(words_); }

 private:
  std::vector<WORD> words_;
};

WORD ClassAtom(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPushButton:
      return kButtonClassAtom;
    case ControlKind::kEdit:
      return kEditClassAtom;
    case ControlKind::kStatic:
      return kStaticClassAtom;
  }
  // Reached only for a value outside the enumerators.
  return kStaticClassAtom;
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII A to Z are folded; every other character must match exactly.
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::u16string DialogFontFace(const DialogTemplate& dialog_template) {
  // An empty name, or "MS Sans Serif" in any letter case, is replaced by kShellDialogFont.
  if (dialog_template.font_name.empty() || EqualsIgnoringAsciiCase(dialog_template.font_name, u"MS Sans Serif")) {
    return kShellDialogFont;
  }
  return dialog_template.font_name;
}

Win32WindowStyles DialogWindowStyles(const DialogTemplate& dialog_template) {
  namespace ds = dialog_style;
  const std::uint32_t styles = dialog_template.styles;
  Win32WindowStyles result;
  // DS_SETFONT is always set, because BuildDialogTemplateMemory always writes the font fields, and
  // the system reads them only when this style is present.
  result.style = DS_SETFONT;
  if ((styles & ds::kPopup) != 0) result.style |= WS_POPUP;
  if ((styles & ds::kCaption) != 0) result.style |= WS_CAPTION;
  if ((styles & ds::kSystemMenu) != 0) result.style |= WS_SYSMENU;
  if ((styles & ds::kModalFrame) != 0) result.style |= DS_MODALFRAME;
  if ((styles & ds::kMinimizeBox) != 0) result.style |= WS_MINIMIZEBOX;
  if ((styles & ds::kMaximizeBox) != 0) result.style |= WS_MAXIMIZEBOX;
  if ((styles & ds::kSizingBorder) != 0) result.style |= WS_THICKFRAME;
  if ((styles & ds::kAppWindow) != 0) result.ex_style |= WS_EX_APPWINDOW;
  return result;
}

Win32WindowStyles ControlWindowStyles(const ControlTemplate& control) {
  namespace cs = control_style;
  const std::uint32_t styles = control.styles;
  Win32WindowStyles result;
  // Each control is a visible child of the dialog, whatever its own bits say.
  result.style = WS_CHILD | WS_VISIBLE;
  if ((styles & cs::kTabStop) != 0) result.style |= WS_TABSTOP;
  if ((styles & cs::kGroup) != 0) result.style |= WS_GROUP;
  if ((styles & cs::kDisabled) != 0) result.style |= WS_DISABLED;
  switch (control.kind) {
    case ControlKind::kPushButton:
      // The default-button bit chooses the button style that makes Enter press it.
      result.style |= (styles & cs::kDefaultButton) != 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case ControlKind::kEdit:
      result.style |= ES_LEFT;
      if ((styles & cs::kMultiLine) != 0) result.style |= ES_MULTILINE;
      if ((styles & cs::kAutoHScroll) != 0) result.style |= ES_AUTOHSCROLL;
      if ((styles & cs::kReadOnly) != 0) result.style |= ES_READONLY;
      if ((styles & cs::kHScroll) != 0) result.style |= WS_HSCROLL;
      if ((styles & cs::kVScroll) != 0) result.style |= WS_VSCROLL;
      if ((styles & cs::kBorder) != 0) result.style |= WS_BORDER;
      break;
    case ControlKind::kStatic:
      result.style |= SS_LEFT;
      if ((styles & cs::kCenterVertically) != 0) result.style |= SS_CENTERIMAGE;
      break;
  }
  return result;
}

std::vector<WORD> BuildDialogTemplateMemory(const DialogTemplate& dialog_template) {
  TemplateWriter out;
  const Win32WindowStyles dialog_styles = DialogWindowStyles(dialog_template);
  out.Word(1);       // dlgVer
  out.Word(0xFFFF);  // signature: the extended form
  out.Dword(0);      // helpID
  out.Dword(dialog_styles.ex_style);
  out.Dword(dialog_styles.style);
  // The control count must equal the number of items written below.
  out.Word(static_cast<WORD>(dialog_template.controls.size()));
  out.Short(dialog_template.x);
  out.Short(dialog_template.y);
  out.Short(dialog_template.width);
  out.Short(dialog_template.height);
  out.Word(0);  // no menu
  out.Word(0);  // the dialog class
  out.String(dialog_template.caption);
  // A point size of zero or less falls back to 8.
  out.Word(static_cast<WORD>(dialog_template.font_point_size > 0 ? dialog_template.font_point_size : 8));
  out.Word(FW_NORMAL);
  out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, then the character set
  out.String(DialogFontFace(dialog_template));

  for (const ControlTemplate& control : dialog_template.controls) {
    // The system requires each control item to start on a double-word boundary.
    out.AlignToDword();
    const Win32WindowStyles styles = ControlWindowStyles(control);
    out.Dword(0);  // helpID
    out.Dword(styles.ex_style);
    out.Dword(styles.style);
    out.Short(control.x);
    out.Short(control.y);
    out.Short(control.width);
    out.Short(control.height);
    // In the extended form, the id takes a full double word.
    out.Dword(static_cast<DWORD>(control.id));
    // 0xFFFF followed by an atom names a predefined window class instead of a class name string.
    out.Word(0xFFFF);
    out.Word(ClassAtom(control.kind));
    out.String(control.text);
    out.Word(0);  // no creation data
  }
  return out.Take();
}

}  // namespace vostrel
