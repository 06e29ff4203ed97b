#pragma once
// Where the measured processes run: every CPU this process may use, or the first of them alone, so that a
// figure and its baseline take the same path through the scheduler.

#include <sched.h>

namespace vostrel {

struct CpuPlacement {
  cpu_set_t all;
  cpu_set_t first;
};

// The CPUs this process may use now, and the first of them.
CpuPlacement CurrentCpus();

}  // namespace vostrel
