#pragma once
// Times for scripts: ISO 8601 in UTC with milliseconds, "2026-12-13T03:20:00.123Z".

#include <string>

#include "services/system_time.h"

std::string IsoUtcTime(const SystemTime& time);
