// The record read from untrusted text as the tool reads the driver's segment: plain XML, empty passphrase.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/record_checks.h"
#include "loginparams/login_params.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vostrel;
  // The text ends at its first NUL, as the segment's does.
  const std::string text(reinterpret_cast<const char*>(data), size);
  VostrelLoginParams record;
  const bool read = record.FromXml(text.c_str(), "");
  fuzz::CheckRead(record, read, "");
  return 0;
}
