#pragma once
// Window icons made from the framework's plain pixels.

#include "dialog/icon.h"
#include "dialog/win32/win32_handles.h"

namespace vostrel {

// An icon of `size` x `size` pixels from `icon`, scaled without smoothing so that a small drawing stays
// crisp when the system wants it larger. Null when the icon is empty or the system refuses.
UniqueIcon CreateIconFromPixels(const Icon& icon, int size);

}  // namespace vostrel
