#pragma once
// Window icons made from the framework's plain pixels.

#include "dialog/icon.h"
#include "dialog/win32/win32_handles.h"

namespace vostrel {

// An icon of `size` x `size` pixels from `icon`: rendered by the icon's drawing in shapes when it has one and
// the size is not the pixels' own, otherwise the pixels scaled without smoothing. Null when the icon is empty
// or the system refuses.
UniqueIcon CreateIconFromPixels(const Icon& icon, int size);

}  // namespace vostrel
