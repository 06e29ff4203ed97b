#include "platform/system_info.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vostrel::platform {

int CurrentProcessId() { return static_cast<int>(getpid()); }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::string_view SystemLineEnd() { return "\n"; }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

// Linux streams never translate line ends.
void UntranslatedStandardStreams() {}

bool FillRandomBytes(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < size) {
    // One call gives at most 32 MiB, and less when a signal interrupts it; one interrupted before it gave
    // anything (while the pool fills at boot) is retried.
    const ssize_t n = getrandom(bytes + done, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SetEnvironmentValue(const char* name, const char* value) {
  if (name == nullptr) return false;
  return (value != nullptr ? setenv(name, value, 1) : unsetenv(name)) == 0;
}

}  // namespace vostrel::platform
