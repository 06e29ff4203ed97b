#include "exchange/full_object_name.h"

#include "platform/object_name.h"

namespace vostrel {

namespace {

// Like the text formatter that builds these names, a base name ends at its first NUL.
std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

std::u16string GlobalObjectName(std::u16string_view base) {
  return std::u16string(platform::kGlobalNamespace) + std::u16string(UpToNul(base));
}

std::u16string SegmentObjectName(std::u16string_view base, bool global) {
  return global ? GlobalObjectName(base) : std::u16string(UpToNul(base));
}

}  // namespace vostrel
