#pragma once
// A full login record, every field filled, as the driver publishes it; variants differ in one field so
// that each publication shows as a new report.

#include <cstdint>
#include <string>

namespace vostrel {

// The XML document of the record with `variant` in its computer name.
std::string SampleRecordDocument(std::uint64_t variant);

// The computer name that SampleRecordDocument(variant) carries, as the report shows it.
std::u16string SampleComputerName(std::uint64_t variant);

}  // namespace vostrel
