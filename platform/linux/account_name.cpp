/*
 * Looks up an account's login name with the reentrant password-database call, growing its buffer
 * until the entry fits.
 */
#include "platform/linux/account_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vostrel::platform::linux_backend {

std::string AccountName(uid_t uid) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it suggests no size, and 1024 bytes are used then.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int result = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the buffer is too small; it doubles until it reaches 1 MiB.
    if (result == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A uid without an entry gives result 0 with a null `found`.
    if (result != 0 || found == nullptr) return {};
    return entry.pw_name;
  }
}

}  // namespace vostrel::platform::linux_backend
