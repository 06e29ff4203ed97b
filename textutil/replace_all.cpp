#include "textutil/replace_all.h"

namespace vostrel {

std::size_t ReplaceAll(std::u16string& text, std::u16string_view find, std::u16string_view replacement) {
  if (find.empty()) return 0;
  std::size_t matches = 0;
  for (std::size_t at = text.find(find); at != std::u16string::npos; at = text.find(find, at + find.size())) {
    ++matches;
  }
  if (matches == 0) return 0;
  // Build the result in one pass instead of inserting in place, which would move the tail once per match.
  std::u16string out;
  out.reserve(text.size() - matches * find.size() + matches * replacement.size());
  std::size_t count = 0;
  std::size_t from = 0;
  std::size_t pos = text.find(find);
  while (pos != std::u16string::npos) {
    out.append(text, from, pos - from);
    out.append(replacement);
    ++count;
    from = pos + find.size();
    pos = text.find(find, from);
  }
  out.append(text, from, std::u16string::npos);
  text = std::move(out);
  return count;
}

}  // namespace vostrel
