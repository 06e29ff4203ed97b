#pragma once
// A DialogTemplate in the in-memory form the Win32 dialog manager reads (DLGTEMPLATEEX), so that the
// window comes out as a resource script's DIALOGEX would.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "dialog/dialog_template.h"

// The font every dialog gets when its template names none.
inline constexpr char16_t kDefaultDialogFont[] = u"MS Shell Dlg";

struct Win32WindowStyles {
  DWORD style = 0;
  DWORD ex_style = 0;
};

// Window styles of the dialog and of one control. WS_VISIBLE is left out of the dialog's: the framework
// shows the window once it is initialised.
Win32WindowStyles DialogWindowStyles(const DialogTemplate& dialog_template);
Win32WindowStyles ControlWindowStyles(const ControlTemplate& control);

// The template as 16-bit words, DWORD-aligned where the format wants it; pass data() to
// CreateDialogIndirectParamW. Always DS_SETFONT: the template's font, or kDefaultDialogFont.
std::vector<WORD> BuildDialogTemplateMemory(const DialogTemplate& dialog_template);
