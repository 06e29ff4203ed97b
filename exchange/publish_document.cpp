#include "exchange/publish_document.h"

#include <cstdint>

void PublishDocument(ESharedMemory& segment, const std::string& document) {
  std::string image = document;
  image.push_back('\0');
  const char first = image[0];
  image[0] = '\0';
  // The first byte is cleared on its own before anything else changes: one copy of the whole image may
  // store its bytes in any order, and a reader must never find the old first byte in front of new bytes.
  // Three separate writes, in program order: the x86 and x64 machines the driver runs on keep stores in
  // that order for other processes.
  const char cleared = '\0';
  segment.Write(&cleared, 1);
  segment.Write(image.data(), static_cast<std::uint32_t>(image.size()));
  segment.Write(&first, 1);
}
