/*
 * Times ReadPublishedData of the sample record from a segment this process creates and fills
 * itself, so no driver has to run; one reader object serves every round.
 */
#include "read_published.h"

#include <cstring>
#include <string>

#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "exchange/shared_memory.h"
#include "sample_record.h"
#include "timing.h"

namespace vostrel {

std::vector<std::int64_t> MeasureReads(int rounds, std::size_t& record_size) {
  const std::string document = SampleRecordDocument(42);
  record_size = document.size();

  // The driver's segment, held for the whole run.
  ESharedMemory driver;
  // The size check leaves room for the terminating NUL, which the Write copies with the text.
  if (document.empty() || document.size() >= kUserDataSegmentSize ||
      !driver.Create(kUserDataSegmentName, kUserDataSegmentSize, true) ||
      !driver.Write(document.c_str(), static_cast<std::uint32_t>(document.size() + 1))) {
    return {};
  }
  ESharedMemory reader;
  std::vector<std::int64_t> samples;
  samples.reserve(static_cast<std::size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    const std::int64_t start = NowNs();
    const std::u16string text = ReadPublishedData(reader);
    samples.push_back(NowNs() - start);
    // Each read must find the record marked valid; one that does not voids every sample taken so
    // far.
    if (text.find(u"Data is valid") == std::u16string::npos) return {};
  }
  return samples;
}

}  // namespace vostrel
