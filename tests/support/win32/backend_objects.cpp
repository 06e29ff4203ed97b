// Windows keeps named objects in the object manager's directories, which the Win32 API does not list:
// the fixture's probes of the names a test used are the whole check here.
#include "tests/support/backend_objects.h"

namespace vostrel {

std::vector<std::string> HeldBackendObjects(const std::string&) { return {}; }

}  // namespace vostrel
