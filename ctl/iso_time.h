#pragma once
// Times for scripts, in UTC with milliseconds: ISO 8601 for JSON, "2026-12-13T03:20:00.123Z", and for text
// that names its zone, "2026-12-13 03:20:00.123 UTC".

#include <string>

#include "services/system_time.h"

namespace vostrel {

std::string IsoUtcTime(const SystemTime& time);
std::string UtcTimeText(const SystemTime& time);

}  // namespace vostrel
