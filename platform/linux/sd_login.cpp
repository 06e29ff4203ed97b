#include "platform/linux/sd_login.h"

#include <dlfcn.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

namespace vostrel::platform {
namespace {

// The pointers are declared by hand; these keep them equal to sd-login's own declarations.
static_assert(std::is_same_v<decltype(SdLoginFunctions::get_seats), decltype(&sd_get_seats)>);
static_assert(std::is_same_v<decltype(SdLoginFunctions::seat_get_active), decltype(&sd_seat_get_active)>);
static_assert(std::is_same_v<decltype(SdLoginFunctions::pid_get_session), decltype(&sd_pid_get_session)>);

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loads the library once for the process and keeps it: sessions are asked for again at each check.
const SdLoginFunctions* Load() {
  constexpr const char* kLibrary = "libsystemd.so.0";
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    std::fprintf(stderr,
                 "%s could not be loaded (%s): login sessions are not told apart, every process counts as in "
                 "the console session\n",
                 kLibrary, reason != nullptr ? reason : "unknown reason");
    return nullptr;
  }
  static SdLoginFunctions functions{};
  if (!Resolve(library, "sd_get_seats", functions.get_seats) ||
      !Resolve(library, "sd_seat_get_active", functions.seat_get_active) ||
      !Resolve(library, "sd_pid_get_session", functions.pid_get_session)) {
    std::fprintf(stderr,
                 "%s lacks the sd-login functions: login sessions are not told apart, every process counts as "
                 "in the console session\n",
                 kLibrary);
    dlclose(library);
    return nullptr;
  }
  return &functions;
}

}  // namespace

bool SystemdBooted() {
  // What sd_booted() checks: systemd creates this folder early at boot.
  return access("/run/systemd/system/", F_OK) == 0;
}

const SdLoginFunctions* SdLogin() {
  static const SdLoginFunctions* const functions = Load();
  return functions;
}

}  // namespace vostrel::platform
