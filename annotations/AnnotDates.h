// PDF dates and talk time stamps as the annotations read and write them. Times are seconds
// since 1970-01-01 UTC in 64 bits, so that nothing is cut at 2038.
#pragma once

#include <cstdint>
#include <string>

class ByteString;

// "D:YYYYMMDDHHmmSS+HH'mm'" of the moment in local time, with the offset in force at that
// moment (summer time included): "+" east of UTC, "-" otherwise (UTC gives -00'00').
std::string FormatPdfDateText(int64_t time);

// The moment a PDF date denotes; 0 when the text is not one (null, under 16 bytes, no "D:", no
// digit after it) or a field is out of range (year before 1900, month outside 1 to 12, day
// outside 1 to 31, hour above 23, minute or second above 59). An offset "+HH" or "+HH'mm'" (or
// "-") is taken away; "Z" or no offset means UTC. Minutes count only where a "'" stands after
// the hours or after the minutes, so the 22-byte "+05'30" is read as +05. A field's value is
// that of its leading digits. The result does not depend on the local time zone.
int64_t ParsePdfDate(const ByteString* date);
int64_t ParsePdfDateBytes(const char* bytes, int length);

// The local wall-clock time of a talk time stamp ("%4d%02d%02d%02d%02d%02d" then three digits
// of milliseconds, which are ignored) as a moment, the zone's rules at that time deciding
// summer time; 0 for a missing text or an out-of-range field (as for ParsePdfDate) or a time
// the system cannot convert.
int64_t ParseTimeStamp(const wchar_t* text);

// "[%Y-%m-%d %H:%M]" of the moment in local time (a caption's time); "[]" when the system
// cannot convert it.
std::wstring CaptionTimeText(int64_t time);
