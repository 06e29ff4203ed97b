#pragma once
// sd-login of libsystemd, loaded when first needed. Only the console-session check asks for login sessions;
// linking libsystemd would load it, and what it pulls in (libgcrypt, lz4, zstd, lzma, libcap), into every
// program at its start, and most of them never ask.

#include <sys/types.h>

namespace vostrel::platform {

// The functions of sd-login the process services use, as libsystemd.so.0 exports them.
struct SdLoginFunctions {
  int (*get_seats)(char*** seats);
  int (*seat_get_active)(const char* seat, char** session, uid_t* uid);
  int (*pid_get_session)(pid_t pid, char** session);
};

// True when systemd is the init system here, told as sd_booted() tells it, without loading libsystemd.
bool SystemdBooted();

// sd-login, loaded at the first call; null when libsystemd.so.0 cannot be loaded or lacks a function (said
// once on standard error). Thread-safe.
const SdLoginFunctions* SdLogin();

}  // namespace vostrel::platform
