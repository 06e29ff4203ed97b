#pragma once
// Icon 128, the tester's 16 x 16 window icon, drawn in code.

#include "dialog/icon.h"

namespace vostrel {

Icon LoadMainIcon();

}  // namespace vostrel
