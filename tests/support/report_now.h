#pragma once
// The report of the record published now, read the way the dialog reads it, through a segment of its own.

#include <string>

#include "exchange/published_data.h"
#include "exchange/shared_memory.h"

namespace vostrel {

inline std::u16string ReadReportNow() {
  ESharedMemory segment;
  return ReadPublishedData(segment);
}

}  // namespace vostrel
