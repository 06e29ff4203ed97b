#pragma once
// The named events shared with the driver and the companion program, always in the global name space.
// None of these functions keeps state; they may be called from any thread.

#include <string_view>

#include "platform/event.h"

namespace vostrel {

// Creates the event "Global\<name>" with the given reset mode and initial state, or opens the existing one,
// which keeps its own mode and state. The caller owns the returned event; it is invalid on failure. A
// created event is accessible to the creating account only. `error`, when given, tells why it failed.
platform::Event CreateNamedEvent(std::u16string_view name, bool manual_reset, bool initial_state,
                                 platform::Error* error = nullptr);

// Creates or opens the notice event "Global\Tapix4GetUserData" as the tester and vostrelctl wait on it:
// manual reset, not signalled. The driver's side signals it and, when we were first (the telephony service
// starts on demand), opens the event we created: a created one admits the system's service accounts too,
// and every other account's tester may wait on it and reset it.
platform::Event CreateNoticeEvent(platform::Error* error = nullptr);

// Opens the existing event "Global\<name>"; invalid, creating nothing, when there is none (or it cannot
// be opened: `error`, when given, tells why).
platform::Event OpenNamedEvent(std::u16string_view name, platform::Error* error = nullptr);

// Opens the existing event "Global\<name>" to set and reset it, asking for that right alone: a peer's event
// that lets users only signal it opens too. Invalid, creating nothing, when there is none.
platform::Event OpenNamedEventToSet(std::u16string_view name, platform::Error* error = nullptr);

// Sets the existing event "Global\<name>", opened as OpenNamedEventToSet does. False, creating nothing, when there is
// none (or it cannot be opened: `error`, when given, tells why).
bool SetNamedEvent(std::u16string_view name, platform::Error* error = nullptr);

// Resets the existing event "Global\<name>"; does nothing when there is none.
void ResetNamedEvent(std::u16string_view name);

}  // namespace vostrel
