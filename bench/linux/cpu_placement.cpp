/*
 * Reads this process's CPU affinity and derives a one-CPU set that holds its lowest-numbered
 * allowed CPU.
 */
#include "cpu_placement.h"

#include <cstddef>

namespace vostrel {

CpuPlacement CurrentCpus() {
  CpuPlacement placement;
  CPU_ZERO(&placement.all);
  sched_getaffinity(0, sizeof placement.all, &placement.all);
  std::size_t first = 0;
  while (first < static_cast<std::size_t>(CPU_SETSIZE) && !CPU_ISSET(first, &placement.all)) ++first;
  CPU_ZERO(&placement.first);
  CPU_SET(first, &placement.first);
  return placement;
}

}  // namespace vostrel
