#pragma once
#include <cstdint>

class ByteString;

// "D:YYYYMMDDHHmmSS+HH'mm'" for the current local time: '+' east of UTC, '-' otherwise (UTC
// itself gives -00'00'), with the offset in force at that moment, daylight saving included.
ByteString* currentPdfDate();
// The same for a given moment (seconds since 1970, UTC).
ByteString* pdfDateForTime(int64_t seconds);
