#include "dialog/win32/accessible_name.h"

// The GUIDs of the annotation service are defined here, where they are used.
#include <initguid.h>
#include <oleacc.h>

#include "dialog/win32/wide_text.h"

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

AccessibleNameAnnotator::~AccessibleNameAnnotator() {
  if (services_ != nullptr) services_->Release();
  if (com_started_) ::CoUninitialize();
}

bool AccessibleNameAnnotator::Annotate(HWND control, std::u16string_view name) {
  if (state_ == State::kNotTried) {
    state_ = State::kUnavailable;
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_started_ = SUCCEEDED(com);
    // A thread in the other apartment model may use COM all the same.
    if ((com_started_ || com == RPC_E_CHANGED_MODE) &&
        SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                     reinterpret_cast<void**>(&services_)))) {
      state_ = State::kReady;
    }
  }
  if (state_ != State::kReady) return false;
  const std::u16string terminated(name);
  // The annotation lives with the window, kept by the system.
  return SUCCEEDED(services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                             AsWide(terminated)));
}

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
