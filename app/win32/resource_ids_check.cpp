// The resource script's numbers must be the program's: one check at compile time, for the Windows build
// that compiles the script.
#include "app/resource.h"
#include "app/win32/resource_ids.h"

namespace vostrel {

static_assert(VOSTREL_IDI_MAIN == IDI_MAIN, "icon number of the resource script");

}  // namespace vostrel
