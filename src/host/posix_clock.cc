#include <time.h>

#include "host/posix_host.h"

namespace host {

LocalTime ReadPosixClock() {
  struct timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  // localtime_r falls back to UTC itself when the zone cannot be read; gmtime_r is for a time
  // that the zone's rules cannot convert.
  struct tm parts = {};
  if (localtime_r(&now.tv_sec, &parts) == nullptr && gmtime_r(&now.tv_sec, &parts) == nullptr) {
    parts = {};
    parts.tm_year = 70;
    parts.tm_mday = 1;
  }
  // A leap second reads as the second before it: doors know only 0 to 59.
  int second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
  return {
      static_cast<std::uint16_t>(parts.tm_year + 1900), static_cast<std::uint8_t>(parts.tm_mon + 1),
      static_cast<std::uint8_t>(parts.tm_mday),         static_cast<std::uint8_t>(parts.tm_hour),
      static_cast<std::uint8_t>(parts.tm_min),          static_cast<std::uint8_t>(second)};
}

}  // namespace host
