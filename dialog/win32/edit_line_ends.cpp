/*
 * Turns every line end into CR LF for the control, builds alongside it the text that ReadBack
 * should return, and remembers both only when they differ.
 */
#include "dialog/win32/edit_line_ends.h"

namespace vostrel {

std::u16string EditLineEnds::Shown(std::u16string_view text) {
  std::u16string shown;
  std::u16string set;
  shown.reserve(text.size() + 8);
  set.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      shown += u"\r\n";
      set += u"\r\n";
    } else if (c == u'\n') {
      shown += u"\r\n";
      set += u'\n';
    } else {
      shown += c;
      set += c;
    }
  }
  // Example: "a\nb" shows as "a\r\nb" but is set as "a\nb"; a text whose only line ends are CR LF
  // gives equal strings, so nothing is remembered.
  if (shown == set) {
    remembered_.reset();
  } else {
    remembered_ = Remembered{shown, std::move(set)};
  }
  return shown;
}

std::u16string EditLineEnds::ReadBack(std::u16string_view control_text) const {
  if (remembered_ && control_text.starts_with(remembered_->shown)) {
    return remembered_->set + std::u16string(control_text.substr(remembered_->shown.size()));
  }
  return std::u16string(control_text);
}

}  // namespace vostrel
