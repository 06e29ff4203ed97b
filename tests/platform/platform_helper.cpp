/*
 * Gives the platform helper program's path from the VOSTREL_PLATFORM_HELPER build setting.
 */
#include "platform_helper.h"

#include "tests/support/helper_program.h"

namespace vostrel {

std::string PlatformHelper() { return HelperProgram(VOSTREL_PLATFORM_HELPER); }

}  // namespace vostrel
