#include "engine/core/objects/PdfDate.h"

#include <ctime>

#include "engine/core/base/ByteString.h"
#include "platform/os/CivilDate.h"
#include "platform/os/LocalTime.h"

ByteString* pdfDateForTime(int64_t seconds) {
  struct tm local = {};
  if (!osLocalTime(seconds, &local)) {
    // No zone information: write the moment as UTC.
    time_t t = (time_t)seconds;
    struct tm* utc = gmtime(&t);
    if (utc) local = *utc;
  }
  // The local wall clock read as if it were UTC, less the moment itself, is the offset
  // in force, daylight saving included.
  int64_t wall = osDaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1LL, local.tm_mday) * 86400 +
                 local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  int64_t offsetMinutes = (wall - seconds) / 60;
  char sign = offsetMinutes > 0 ? '+' : '-';
  if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
  return ByteString::format("D:{0:04d}{1:02d}{2:02d}{3:02d}{4:02d}{5:02d}{6:c}{7:02d}'{8:02d}'",
                            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec, (int)sign, (int)(offsetMinutes / 60),
                            (int)(offsetMinutes % 60));
}

ByteString* currentPdfDate() { return pdfDateForTime((int64_t)time(nullptr)); }
