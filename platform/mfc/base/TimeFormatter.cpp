/*
 * Builds text from a broken-down time in a single pass over the format string, appending to one
 * CString, and copies the same fields into a SYSTEMTIME. Numeric directives go through Number, so
 * padding and the '#' flag are handled in one place. Weekday and month are range-checked only for
 * the name tables; their numeric forms print the field as it stands.
 */
#include "platform/mfc/base/TimeFormatter.h"

namespace {

const wchar_t* const kDays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonths[] = {L"January",   L"February", L"March",    L"April",
                                  L"May",       L"June",     L"July",     L"August",
                                  L"September", L"October",  L"November", L"December"};

// digits is a minimum width: 7 with digits 2 gives "07", while 123 stays whole.
void Number(CString& out, int value, int digits, bool noPad)
{
    CString part;
    if (noPad)
        part.Format(L"%d", value);
    else
        part.Format(L"%0*d", digits, value);
    out += part;
}

}  // namespace

CString TimeFormatter::Format(LPCWSTR pFormat, const struct tm& t)
{
    CString out;
    if (!pFormat)
        return out;
    // An out-of-range field falls back to Sunday or January, which keeps the table lookups below
    // within bounds.
    const int wday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
    const int mon = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
    for (const wchar_t* p = pFormat; *p; ++p) {
        // A '%' that ends the format has no directive after it and is copied as plain text.
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        const wchar_t* start = p++;
        bool noPad = false;
        // The flag needs a directive behind it; a trailing "%#" reaches the default case and is
        // copied.
        if (*p == L'#' && p[1]) {
            noPad = true;
            ++p;
        }
        switch (*p) {
        case L'a':
            out += CString(kDays[wday], 3);
            break;
        case L'A':
            out += kDays[wday];
            break;
        case L'b':
            out += CString(kMonths[mon], 3);
            break;
        case L'B':
            out += kMonths[mon];
            break;
        case L'c':
            // The inner formats hold only %x and %X, so this recursion goes one level deep.
            out += Format(noPad ? L"%#x %#X" : L"%x %X", t);
            break;
        case L'd':
            Number(out, t.tm_mday, 2, noPad);
            break;
        case L'H':
            Number(out, t.tm_hour, 2, noPad);
            break;
        case L'I':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            Number(out, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, 2, noPad);
            break;
        case L'j':
            Number(out, t.tm_yday + 1, 3, noPad);
            break;
        case L'm':
            Number(out, t.tm_mon + 1, 2, noPad);
            break;
        case L'M':
            Number(out, t.tm_min, 2, noPad);
            break;
        case L'p':
            out += t.tm_hour < 12 ? L"AM" : L"PM";
            break;
        case L'S':
            Number(out, t.tm_sec, 2, noPad);
            break;
        case L'U':
            // Days before the first Sunday are week 0. If 1 January is a Wednesday, (0 + 7 - 3) /
            // 7 is 0, and Sunday the 5th gives (4 + 7 - 0) / 7 = 1.
            Number(out, (t.tm_yday + 7 - t.tm_wday) / 7, 2, noPad);
            break;
        case L'w':
            Number(out, t.tm_wday, 1, noPad);
            break;
        case L'W':
            // (tm_wday + 6) % 7 renumbers the week so that Monday is 0 and Sunday 6; the rest
            // works as for %U.
            Number(out, (t.tm_yday + 7 - (t.tm_wday + 6) % 7) / 7, 2, noPad);
            break;
        case L'x':
            Number(out, t.tm_mon + 1, 2, noPad);
            out += L'/';
            Number(out, t.tm_mday, 2, noPad);
            out += L'/';
            Number(out, t.tm_year % 100, 2, noPad);
            break;
        case L'X':
            Number(out, t.tm_hour, 2, noPad);
            out += L':';
            Number(out, t.tm_min, 2, noPad);
            out += L':';
            Number(out, t.tm_sec, 2, noPad);
            break;
        case L'y':
            Number(out, t.tm_year % 100, 2, noPad);
            break;
        case L'Y':
            Number(out, t.tm_year + 1900, 4, true);
            break;
        case L'z':
        case L'Z': {
            TIME_ZONE_INFORMATION tz;
            DWORD r = ::GetTimeZoneInformation(&tz);
            out += r == TIME_ZONE_ID_DAYLIGHT ? tz.DaylightName : tz.StandardName;
            break;
        }
        case L'%':
            out += L'%';
            break;
        default:
            // start still points at the '%', so a flag is copied too: "%#q" yields three
            // characters.
            out += CString(start, int(p - start + 1));
            break;
        }
    }
    return out;
}

void TimeFormatter::ToSystemTime(const struct tm& t, SYSTEMTIME& st)
{
    // Clearing first leaves wMilliseconds at zero, as struct tm has no such field.
    st = SYSTEMTIME();
    st.wYear = WORD(t.tm_year + 1900);
    st.wMonth = WORD(t.tm_mon + 1);
    st.wDayOfWeek = WORD(t.tm_wday);
    st.wDay = WORD(t.tm_mday);
    st.wHour = WORD(t.tm_hour);
    st.wMinute = WORD(t.tm_min);
    st.wSecond = WORD(t.tm_sec);
}
