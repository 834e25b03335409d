// What CTime and COleDateTime share about a broken-down time: strftime-style formatting, and
// its fields as a SYSTEMTIME. The formatting understands %a %A %b %B %c %d %H %I %j %m %M %p
// %S %U %w %W %x %X %y %Y %z %Z %%, and the '#' flag that drops leading zeros (%#d). Names
// are English; an unknown directive is copied as written instead of failing.
#pragma once

#include "platform/mfc/base/CString.h"

#include <ctime>

class TimeFormatter
{
public:
    static CString Format(LPCWSTR pFormat, const struct tm& t);
    static void ToSystemTime(const struct tm& t, SYSTEMTIME& st);
};
