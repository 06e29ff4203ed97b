// Events on Windows: kernel events, named ones in the object name space of platform/object_name.h.
#include "platform/event.h"

#include <windows.h>

#include <new>
#include <string>

#include "platform/win32/event_native.h"
#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/win32_error.h"

// The one system call that tells an event's mode and state without a wait that would consume an
// automatic-reset event's Set. Not in the SDK's headers; stable in ntdll since the first NT.
extern "C" LONG NTAPI NtQueryEvent(HANDLE event, int information_class, void* information, ULONG length,
                                   ULONG* returned);

namespace vostrel::platform {
namespace {

constexpr int kEventBasicInformation = 0;
constexpr int kNotificationEvent = 0;  // manual reset; the other type, synchronization, is automatic

struct EventBasicInformation {
  int type;
  LONG state;
};

constexpr DWORD kUseRights = EVENT_MODIFY_STATE | SYNCHRONIZE;
// The right to read an event's state, named only in the kernel's headers.
constexpr DWORD kQueryState = 0x0001;
// What every account may do with an event created for every account: wait on it, set it and reset it.
// Not the right to read its state, nor any standard right (changing the list or the owner, deleting).
constexpr DWORD kEveryoneRights = kUseRights;

// The rights an open for `use` asks for first; the look at the state is asked for only where it may be
// refused (OpenFor then asks again without it).
DWORD RightsFor(EventUse use) {
  switch (use) {
    case EventUse::kSetOrReset:
      return EVENT_MODIFY_STATE;
    case EventUse::kWait:
      return SYNCHRONIZE;
    case EventUse::kAll:
      break;
  }
  return kUseRights;
}

// Takes over an opened or created handle and learns the event's mode from the system; when the system
// does not tell, the mode is `manual_if_unknown`.
Event::Native* Adopt(HANDLE handle, bool can_query, bool manual_if_unknown, Error* error) {
  auto* native = new (std::nothrow) Event::Native;
  if (native == nullptr) {
    CloseHandle(handle);
    SetError(error, Error::kOutOfResources);
    return nullptr;
  }
  native->handle.Reset(handle);
  native->can_query = can_query;
  bool manual = manual_if_unknown;
  bool signaled = false;
  if (!can_query || !win32::QueryEvent(handle, manual, signaled)) {
    native->can_query = false;
    manual = manual_if_unknown;
  }
  native->manual_reset = manual;
  return native;
}

}  // namespace

namespace win32 {

bool QueryEvent(HANDLE event, bool& manual_reset, bool& signaled) {
  EventBasicInformation information{};
  ULONG returned = 0;
  if (NtQueryEvent(event, kEventBasicInformation, &information, sizeof information, &returned) < 0) return false;
  manual_reset = information.type == kNotificationEvent;
  signaled = information.state != 0;
  return true;
}

}  // namespace win32

Event::Event() noexcept = default;
Event::Event(Event&& other) noexcept = default;
Event& Event::operator=(Event&& other) noexcept = default;
Event::~Event() = default;

Event Event::CreateUnnamed(ResetMode mode, bool signaled, Error* error) {
  HANDLE handle = CreateEventW(nullptr, mode == ResetMode::kManual, signaled, nullptr);
  if (handle == nullptr) {
    win32::SetLastErrorTo(error);
    return {};
  }
  Event event;
  event.native_.reset(Adopt(handle, true, mode == ResetMode::kManual, error));
  return event;
}

Event Event::CreateOrOpen(std::u16string_view name, ResetMode mode, bool signaled, bool* existed, Error* error) {
  return CreateOrOpen(name, mode, signaled, EventAccess::kOwner, existed, error);
}

Event Event::CreateOrOpen(std::u16string_view name, ResetMode mode, bool signaled, EventAccess access, bool* existed,
                          Error* error) {
  const std::wstring native_name = win32::NativeObjectName(name, error);
  if (native_name.empty()) return {};
  // A service's CreateEventW of an event that exists asks for EVENT_ALL_ACCESS and fails with access
  // denied when the list grants less: the service accounts get what that call needs.
  const bool every_account = access == EventAccess::kEveryAccount;
  // The account at this session's screen may wait on it and signal it even when we run elevated as another
  // account.
  win32::OwnerOnlySecurity security(EVENT_ALL_ACCESS, every_account ? EVENT_ALL_ACCESS : 0,
                                    every_account ? kEveryoneRights : 0, kUseRights | kQueryState);
  const DWORD flags =
      (mode == ResetMode::kManual ? CREATE_EVENT_MANUAL_RESET : 0u) | (signaled ? CREATE_EVENT_INITIAL_SET : 0u);
  // Only the rights the layer uses, so that an existing event that grants us just those still opens.
  bool can_query = true;
  HANDLE handle = CreateEventExW(security.attributes(), native_name.c_str(), flags, kUseRights | kQueryState);
  if (handle == nullptr && GetLastError() == ERROR_ACCESS_DENIED) {
    can_query = false;
    handle = CreateEventExW(security.attributes(), native_name.c_str(), flags, kUseRights);
  }
  if (handle == nullptr) {
    win32::SetLastErrorTo(error);
    return {};
  }
  const bool opened_existing = GetLastError() == ERROR_ALREADY_EXISTS;
  Event event;
  event.native_.reset(Adopt(handle, can_query, mode == ResetMode::kManual, error));
  if (event.native_ != nullptr && existed != nullptr) *existed = opened_existing;
  return event;
}

Event Event::Open(std::u16string_view name, Error* error) { return Open(name, EventUse::kAll, error); }

Event Event::Open(std::u16string_view name, EventUse use, Error* error) {
  const std::wstring native_name = win32::NativeObjectName(name, error);
  if (native_name.empty()) return {};
  const DWORD rights = RightsFor(use);
  // Only a full open looks at the state; one for a single use asks for that use's right alone.
  bool can_query = use == EventUse::kAll;
  HANDLE handle = OpenEventW(rights | (can_query ? kQueryState : 0), FALSE, native_name.c_str());
  if (handle == nullptr && can_query && GetLastError() == ERROR_ACCESS_DENIED) {
    can_query = false;
    handle = OpenEventW(rights, FALSE, native_name.c_str());
  }
  if (handle == nullptr) {
    win32::SetLastErrorTo(error);
    return {};
  }
  // An event whose mode cannot be read counts as automatic: nothing then relies on a look being free.
  Event event;
  event.native_.reset(Adopt(handle, can_query, false, error));
  return event;
}

bool Event::Set() { return native_ != nullptr && SetEvent(native_->handle.get()) != FALSE; }

bool Event::Reset() { return native_ != nullptr && ResetEvent(native_->handle.get()) != FALSE; }

ResetMode Event::mode() const {
  return native_ != nullptr && native_->manual_reset ? ResetMode::kManual : ResetMode::kAutomatic;
}

bool Event::PeekSignaled(bool& signaled) const {
  if (native_ == nullptr) return false;
  bool manual = false;
  if (native_->can_query && win32::QueryEvent(native_->handle.get(), manual, signaled)) return true;
  // A wait of no time leaves a manual-reset event as it is; it would consume an automatic one's Set.
  if (!native_->manual_reset) return false;
  const DWORD result = WaitForSingleObject(native_->handle.get(), 0);
  if (result != WAIT_OBJECT_0 && result != WAIT_TIMEOUT) return false;
  signaled = result == WAIT_OBJECT_0;
  return true;
}

// A named object lives under its name while any handle to it is open: nobody can take the name away.
bool Event::IsStillNamed() const { return true; }

void Event::Close() { native_.reset(); }

}  // namespace vostrel::platform
