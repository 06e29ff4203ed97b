/*
 * Each function prefixes the base name with the global namespace through GlobalObjectName and
 * hands it to platform::Event. SetNamedEvent and ResetNamedEvent open a fresh handle on every
 * call. That handle is released when the local event goes out of scope at return.
 */
#include "exchange/named_event.h"

#include "exchange/full_object_name.h"
#include "exchange/object_names.h"

namespace vostrel {

platform::Event CreateNamedEvent(std::u16string_view name, bool manual_reset, bool initial_state,
                                 platform::Error* error) {
  return platform::Event::CreateOrOpen(GlobalObjectName(name),
                                       manual_reset ? platform::ResetMode::kManual : platform::ResetMode::kAutomatic,
                                       initial_state, nullptr, error);
}

platform::Event CreateNoticeEvent(platform::Error* error) {
  // Unlike CreateNamedEvent, this asks for EventAccess::kEveryAccount. Reset mode and initial
  // state are fixed here instead of being taken from the caller.
  return platform::Event::CreateOrOpen(GlobalObjectName(kGetUserDataEventName), platform::ResetMode::kManual, false,
                                       platform::EventAccess::kEveryAccount, nullptr, error);
}

platform::Event OpenNamedEvent(std::u16string_view name, platform::Error* error) {
  return platform::Event::Open(GlobalObjectName(name), error);
}

platform::Event OpenNamedEventToSet(std::u16string_view name, platform::Error* error) {
  return platform::Event::Open(GlobalObjectName(name), platform::EventUse::kSetOrReset, error);
}

bool SetNamedEvent(std::u16string_view name, platform::Error* error) {
  platform::Event event = OpenNamedEventToSet(name, error);
  // Set is called only on a valid event, and a failed open or a failed set both give false.
  return event.IsValid() && event.Set();
}

void ResetNamedEvent(std::u16string_view name) {
  platform::Event event = OpenNamedEventToSet(name);
  // No error is passed, so a failure to open passes unreported.
  if (event.IsValid()) event.Reset();
}

}  // namespace vostrel
