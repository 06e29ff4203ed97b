#include "dialog/win32/accessible_name.h"

// The GUIDs of the annotation service are defined here, where they are used.
#include <initguid.h>
#include <oleacc.h>

#include "dialog/win32/wide_text.h"

namespace vostrel {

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

}  // namespace vostrel
