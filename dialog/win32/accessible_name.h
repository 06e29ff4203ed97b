#pragma once
// Accessible names of controls: what screen readers call a control, set through the system's annotation
// service (IAccPropServices) and read back through its accessibility interface (IAccessible).

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// oleacc.h stays in the implementation, which defines the service's GUIDs where it includes it.
struct IAccPropServices;

namespace vostrel {

// Gives controls accessible names, which the system then tells instead of the name it would take from the
// static text before a control. It holds COM and the system's annotation service from its first use until
// it is destroyed, on the thread that made it: a dialog names several controls as it starts, and each COM
// start and service creation (which loads oleacc.dll and oleaut32.dll) costs milliseconds under Wine.
class AccessibleNameAnnotator {
 public:
  AccessibleNameAnnotator() = default;
  AccessibleNameAnnotator(const AccessibleNameAnnotator&) = delete;
  AccessibleNameAnnotator& operator=(const AccessibleNameAnnotator&) = delete;
  ~AccessibleNameAnnotator();

  // Gives `control` the accessible name `name`. False when the system offers no annotation service.
  bool Annotate(HWND control, std::u16string_view name);

 private:
  enum class State { kNotTried, kReady, kUnavailable };
  State state_ = State::kNotTried;
  bool com_started_ = false;
  IAccPropServices* services_ = nullptr;
};

// The name the system's accessibility interface tells for `window`; none when it tells nothing. In the UI
// driver's library (accessible_name_reader.cpp): no program reads names back.
std::optional<std::u16string> ReadAccessibleName(HWND window);

}  // namespace vostrel
