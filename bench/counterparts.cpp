/*
 * Starts the simulated driver and companion in order and stops both when the object is destroyed.
 */
#include "counterparts.h"

#include <cstdio>

namespace vostrel {

bool Counterparts::Start(const std::string& bin) {
  std::string line;
  // The driver's first line read must contain "running" and the next "published" before the
  // companion is started.
  if (!driver_.Start(bin + "/" VOSTREL_DRIVER_SIM_FILE, {}, platform::kNoInput) || !driver_.ReadUntil("", line) ||
      line.find("running") == std::string::npos) {
    std::fprintf(stderr, "the simulated driver did not start: %s\n", line.c_str());
    return false;
  }
  if (!driver_.ReadUntil("", line) || line.find("published") == std::string::npos) {
    std::fprintf(stderr, "the simulated driver did not publish: %s\n", line.c_str());
    return false;
  }
  return companion_.Start(bin + "/" VOSTREL_COMPANION_FILE, {}, platform::kNoInputQuiet);
}

Counterparts::~Counterparts() {
  // Both are asked to stop before either is waited on.
  driver_.RequestStop();
  companion_.RequestStop();
  driver_.Wait();
  companion_.Wait();
}

}  // namespace vostrel
