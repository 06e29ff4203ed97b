#pragma once
// The helper program of the platform tests (platform_helper_main.cpp), which holds, sets and waits on
// objects in a process of its own.

#include <string>

namespace vostrel {

// Its path, beside the test's own executable.
std::string PlatformHelper();

}  // namespace vostrel
