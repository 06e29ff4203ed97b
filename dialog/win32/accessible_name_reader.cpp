// Reads accessible names back through the system's accessibility interface: for the UI driver (tests and
// measurements), so that the programs do not load that interface's libraries at start.
#include "dialog/win32/accessible_name.h"

// The accessibility interface's GUIDs, defined where they are used (the definitions are selectany).
#include <initguid.h>
#include <oleacc.h>

namespace vostrel {

namespace {

// COM for the calls of one function on the calling thread; a thread that has COM already keeps it.
class ComScope {
 public:
  ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  // A thread in the other apartment model may use COM all the same.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

}  // namespace

std::optional<std::u16string> ReadAccessibleName(HWND window) {
  const ComScope com;
  if (!com.usable()) return std::nullopt;
  IAccessible* accessible = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
    return std::nullopt;
  }
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  const HRESULT result = accessible->get_accName(self, &name);
  accessible->Release();
  if (result != S_OK || name == nullptr) {
    if (name != nullptr) ::SysFreeString(name);
    return std::nullopt;
  }
  std::u16string text(reinterpret_cast<const char16_t*>(name), ::SysStringLen(name));
  ::SysFreeString(name);
  return text;
}

}  // namespace vostrel
