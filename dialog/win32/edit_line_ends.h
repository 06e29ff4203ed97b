#pragma once
// Line ends of a multi-line edit field. The dialog's texts keep a bare line feed as a line end of its own
// (a message appended to a CR LF report ends in one), but the Win32 edit control breaks lines only at
// CR LF and shows a bare LF or CR as a glyph. The field therefore shows every line end as CR LF and
// remembers what was set, so that reading the text back gives the set text (a lone CR reads as CR LF),
// followed by whatever the user added at its end.

#include <optional>
#include <string>
#include <string_view>

namespace vostrel {

class EditLineEnds {
 public:
  // What the control should hold for `text`; remembers `text` for ReadBack.
  std::u16string Shown(std::u16string_view text);
  // The field's text as the dialog set it, from what the control holds now. Once the user changed more
  // than the end, the control's text as it is.
  std::u16string ReadBack(std::u16string_view control_text) const;

 private:
  struct Remembered {
    std::u16string shown;
    std::u16string set;
  };
  std::optional<Remembered> remembered_;
};

}  // namespace vostrel
