// The checks of the named events: the notice the driver signals, the two it listens to, and the
// companion's shutdown event. Events are opened, never created.
#include "ctl/check.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/object_diagnostics.h"
#include "platform/process.h"
#include "services/companion_control.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

std::string Quoted(std::u16string_view name) { return "\"" + WideToUtf8(GlobalObjectName(name)) + "\""; }

// Who holds the name, for the evidence: "owned by account alice (uid 1000)"; empty when unknown.
std::string OwnerText(std::u16string_view name) {
  const platform::NamedObjectInfo info =
      platform::InspectNamedObject(platform::ObjectType::kEvent, GlobalObjectName(name));
  return info.present && !info.owner.empty() ? ", created by " + info.owner : std::string();
}

// Present: the event can be opened. Fail names the cause and what stands under the name.
CheckResult EventPresent(std::u16string_view name, std::string_view maker, platform::Error& error) {
  error = platform::Error::kNone;
  const platform::Event event = OpenNamedEvent(name, &error);
  if (event.IsValid()) return Pass(Quoted(name) + " exists" + OwnerText(name));
  if (error == platform::Error::kNotFound) {
    return Fail(Quoted(name) + " does not exist; " + std::string(maker) + " creates it");
  }
  std::string evidence = Quoted(name) + " cannot be opened: " + platform::ErrorName(error);
  const std::string object = platform::DescribeNamedObject(platform::ObjectType::kEvent, GlobalObjectName(name));
  if (!object.empty()) evidence += " (" + object + ")";
  return Fail(evidence);
}

}  // namespace

CheckResult CheckNoticeEventPresent(CheckContext& /*context*/) {
  platform::Error error = platform::Error::kNone;
  return EventPresent(kGetUserDataEventName, "the driver", error);
}

CheckResult CheckNoticeEventReset(CheckContext& /*context*/) {
  const platform::Event event = OpenNamedEvent(kGetUserDataEventName);
  if (!event.IsValid()) return Fail(Quoted(kGetUserDataEventName) + " went away during the check");
  if (event.mode() == platform::ResetMode::kManual) return Pass("manual reset");
  return Warn("automatic reset, expected manual: each notice wakes only one of the readers waiting on it");
}

CheckResult CheckRequestEventPresent(CheckContext& /*context*/) {
  platform::Error error = platform::Error::kNone;
  return EventPresent(kSetUserDataEventName, "the driver's side", error);
}

CheckResult CheckAuthFailedEventPresent(CheckContext& /*context*/) {
  platform::Error error = platform::Error::kNone;
  return EventPresent(kAuthFailedEventName, "the driver's side", error);
}

CheckResult CheckShutdownEventPresent(CheckContext& /*context*/) {
  platform::Error error = platform::Error::kNone;
  CheckResult result = EventPresent(kShutdownEventName, "the companion", error);
  if (error == platform::Error::kNotFound && FindCompanionOfThisRun() == 0) {
    return Skip(Quoted(kShutdownEventName) + " does not exist, and no " + WideToUtf8(kCompanionExeName) +
                " runs in the console session to create it");
  }
  return result;
}

}  // namespace vostrel
