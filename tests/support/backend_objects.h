#pragma once
// The named objects under a test's prefix that the backend can find without knowing their names, for the
// fixture's leftover check beside its probes of the names the test used.

#include <string>
#include <vector>

namespace vostrel {

// A description of each object under `prefix` that some process still holds; empty where the backend
// cannot list its objects.
std::vector<std::string> HeldBackendObjects(const std::string& prefix);

}  // namespace vostrel
