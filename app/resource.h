#pragma once
// Numbers of the tester's resources: the main dialog, its controls and commands, and the icon.

#include "exchange/object_names.h"

namespace vostrel {

inline constexpr int IDD_MAIN_DIALOG = 102;
inline constexpr int IDI_MAIN = 128;

inline constexpr int IDC_USER_INFO = 1000;
inline constexpr int IDC_TRIGGER_UPDATE = 1001;
inline constexpr int IDC_UPDATE_TIME = 1002;
inline constexpr int IDC_SET_AUTH_FAILED = 1003;
// Posted by the update-notification thread; no control sends it.
inline constexpr int ID_USER_DATA_UPDATED = kUserDataUpdatedCommand;
inline constexpr int IDC_START_TERMINATE = 1005;

}  // namespace vostrel
