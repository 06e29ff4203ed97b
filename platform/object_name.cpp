#include "platform/object_name.h"

namespace vostrel::platform {

std::optional<ObjectName> ParseObjectName(std::u16string_view full_name) {
  if (full_name.size() >= kObjectNameCapacity) return std::nullopt;
  ObjectName name;
  if (full_name.starts_with(kGlobalNamespace)) {
    name.scope = NameScope::kGlobal;
    name.base = full_name.substr(kGlobalNamespace.size());
  } else if (full_name.starts_with(kLocalNamespace)) {
    name.scope = NameScope::kSession;
    name.base = full_name.substr(kLocalNamespace.size());
  } else {
    name.scope = NameScope::kSession;
    name.base = full_name;
  }
  // A backslash would name a folder of the object name space, which this layer has none of.
  if (name.base.empty() || name.base.find_first_of(std::u16string_view(u"\\\0", 2)) != std::u16string_view::npos) {
    return std::nullopt;
  }
  return name;
}

}  // namespace vostrel::platform
