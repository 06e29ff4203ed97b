/*
 * Writes the document and a closing NUL with its first byte zeroed, then that first byte in a
 * second write.
 */
#include "sim/publish_document.h"

#include <cstdint>

void PublishDocument(ESharedMemory& segment, const std::string& document) {
  std::string image = document;
  image.push_back('\0');
  const char first = image[0];
  image[0] = '\0';
  segment.Write(image.data(), static_cast<std::uint32_t>(image.size()));
  segment.Write(&first, 1);
}
