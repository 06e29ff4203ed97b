#pragma once
// The names and numbers through which the tool meets the telephony driver and its companion program.
// All objects live in the global name space ("Global\" is added where they are opened).

#include <cstdint>
#include <string_view>

namespace vostrel {

// The segment in which the driver publishes the user's login record as UTF-8 XML.
inline constexpr std::u16string_view kUserDataSegmentName = u"Tapix4UserDataSharedMemory";
inline constexpr std::uint32_t kUserDataSegmentSize = 4000;

// Set by the driver after each publication; the tool waits on it and resets it.
inline constexpr std::u16string_view kGetUserDataEventName = u"Tapix4GetUserData";
// Set by the tool to ask for fresh data.
inline constexpr std::u16string_view kSetUserDataEventName = u"Tapix4SetUserData";
// Set by the tool to tell the driver that authentication with the user's data failed.
inline constexpr std::u16string_view kAuthFailedEventName = u"Tapix4AuthFailed";
// Set by the tool to ask the companion program to end itself.
inline constexpr std::u16string_view kShutdownEventName = u"TapixShutDownNotifyForInstallUninstall";

// The command that the notification thread posts to the dialog after each update notice.
inline constexpr int kUserDataUpdatedCommand = 1004;

}  // namespace vostrel
