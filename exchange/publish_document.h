#pragma once
// Writing a document into the user-data segment the way the driver publishes it.

#include <string>

#include "exchange/shared_memory.h"

namespace vostrel {

// Writes `document` and its terminating NUL from the start of the segment so that a reader never takes a
// half-written document for published data: the first byte gets its final value only after everything
// behind it is in place.
void PublishDocument(ESharedMemory& segment, const std::string& document);

}  // namespace vostrel
