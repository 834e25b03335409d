// strftime-style formatting of a broken-down time, shared by CTime and COleDateTime.
// It understands %a %A %b %B %c %d %H %I %j %m %M %p %S %U %w %W %x %X %y %Y %z %Z %%,
// and the '#' flag that drops leading zeros (%#d). Names are English; an unknown
// directive is copied as written instead of failing.
#pragma once

#include "platform/mfc/base/CString.h"

#include <ctime>

class TimeFormatter
{
public:
    static CString Format(LPCWSTR pFormat, const struct tm& t);
};
