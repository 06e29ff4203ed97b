/*
 * Reads the processor time that all threads of the calling process have used so far, in
 * microseconds.
 */
#include "helper_process.h"

#include <time.h>

namespace vostrel {

std::chrono::microseconds OwnProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  // duration_cast drops the part below a microsecond.
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::seconds(now.tv_sec) +
                                                               std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace vostrel
