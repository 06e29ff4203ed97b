#pragma once
// The project keeps text as UTF-16 std::u16string; Win32 takes the same code units as wchar_t. The two meet
// only at the API call.

#include <windows.h>

#include <string>
#include <string_view>

namespace vostrel {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide strings are UTF-16");

inline const wchar_t* AsWide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The window's text (caption, control text) as UTF-16.
inline std::u16string ReadWindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int copied = ::GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

inline bool WriteWindowText(HWND window, std::u16string_view text) {
  const std::u16string terminated(text);
  return ::SetWindowTextW(window, AsWide(terminated)) != FALSE;
}

}  // namespace vostrel
