/*
 * Reports that the tests never run under Wine on Linux.
 */
#include "tests/support/emulator.h"

namespace vostrel {

bool RunsUnderWine() { return false; }

}  // namespace vostrel
