#pragma once
// A DialogTemplate in the in-memory form the Win32 dialog manager reads (DLGTEMPLATEEX), so that the
// window comes out as a resource script's DIALOGEX would.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/dialog_template.h"

namespace vostrel {

// The system's dialog font, a logical name that each Windows version maps to its own face. Templates that
// name none, or the classic "MS Sans Serif" that this name replaced, get it.
inline constexpr char16_t kShellDialogFont[] = u"MS Shell Dlg";

// The face the template's font becomes in the dialog.
std::u16string DialogFontFace(const DialogTemplate& dialog_template);

struct Win32WindowStyles {
  DWORD style = 0;
  DWORD ex_style = 0;
};

// Window styles of the dialog and of one control. WS_VISIBLE is left out of the dialog's: the framework
// shows the window once it is initialised.
Win32WindowStyles DialogWindowStyles(const DialogTemplate& dialog_template);
Win32WindowStyles ControlWindowStyles(const ControlTemplate& control);

// The template as 16-bit words, DWORD-aligned where the format wants it; pass data() to
// CreateDialogIndirectParamW. Always DS_SETFONT, with DialogFontFace at the template's point size.
std::vector<WORD> BuildDialogTemplateMemory(const DialogTemplate& dialog_template);

}  // namespace vostrel
