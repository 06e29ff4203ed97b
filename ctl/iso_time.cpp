/*
 * Formats the fields of a SystemTime as fixed, zero-padded text. Each field is widened to unsigned
 * so that it matches %u. The two functions differ only in the separator and the zone suffix.
 */
#include "ctl/iso_time.h"

#include <cstdio>

namespace vostrel {

std::string IsoUtcTime(const SystemTime& time) {
  char text[64];
  // The widths are minimums, so a field larger than its width lengthens the text instead of being
  // cut. 64 bytes hold the longest possible result.
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", unsigned{time.wYear}, unsigned{time.wMonth},
                unsigned{time.wDay}, unsigned{time.wHour}, unsigned{time.wMinute}, unsigned{time.wSecond},
                unsigned{time.wMilliseconds});
  return text;
}

std::string UtcTimeText(const SystemTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u UTC", unsigned{time.wYear},
                unsigned{time.wMonth}, unsigned{time.wDay}, unsigned{time.wHour}, unsigned{time.wMinute},
                unsigned{time.wSecond}, unsigned{time.wMilliseconds});
  return text;
}

}  // namespace vostrel
