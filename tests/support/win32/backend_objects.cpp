// Windows keeps named objects in the object manager's directories, which the Win32 API does not list:
// the fixture's probes of the names a test used are the whole check here.
#include "tests/support/backend_objects.h"

#include "platform/shared_segment.h"

namespace vostrel {

std::vector<std::string> HeldBackendObjects(const std::string&) { return {}; }

struct BlockedEventName::State {
  platform::SharedSegment segment;
};

BlockedEventName::BlockedEventName(std::u16string_view full_name) {
  platform::SharedSegment segment = platform::SharedSegment::CreateOrOpen(full_name, 64);
  if (segment.IsValid()) state_ = std::make_unique<State>(State{std::move(segment)});
}

BlockedEventName::~BlockedEventName() = default;

}  // namespace vostrel
