#pragma once
// Accessible names of controls: what screen readers call a control, set through the system's annotation
// service (IAccPropServices) and read back through its accessibility interface (IAccessible).

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace vostrel {

// Gives `control` the accessible name `name`, which the system then tells instead of the name it would
// take from the static text before the control. False when the system offers no annotation service.
bool AnnotateAccessibleName(HWND control, std::u16string_view name);

// The name the system's accessibility interface tells for `window`; none when it tells nothing.
std::optional<std::u16string> ReadAccessibleName(HWND window);

}  // namespace vostrel
