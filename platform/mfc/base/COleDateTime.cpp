/*
 * Converts between calendar fields, system time types, text and OLE dates, and does arithmetic on
 * them. The constructors from time types and SetDate go through SetDateTime, which checks the
 * fields and builds the day number; the field getters go the other way through GetTm. Sums,
 * differences and ordering first map the stored value to a linear scale, because the stored form
 * does not run evenly below zero. Failures are recorded in the status, which later operations test
 * and pass on.
 */
#include "platform/mfc/base/COleDateTime.h"

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/TimeFormatter.h"
#include "platform/os/CivilDate.h"

#include <cmath>

namespace {

constexpr double kMinDate = -657434.0;           // 1 January 100
// The last second of a day is 86399 / 86400 = 0.999988..., so 23:59:59 on the final day still lies
// below this limit.
constexpr double kMaxDate = 2958465.99999;       // 31 December 9999, end of day
constexpr long long kOleEpochFrom1970 = -25569;  // 30 December 1899 in days since 1970

bool IsLeap(long long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month indexes the table directly, so it must already be known to be 1 to 12.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// OLE dates below zero keep a forward-running fraction; these map them to and from a
// scale on which adding and subtracting days works directly.
double LinearFromDate(double dt)
{
    if (dt >= 0)
        return dt;
    // For -1.25 the whole day is -1 and the result is -2 + 1.25 = -0.75, a quarter of a day after
    // the start of day -1. A stored -0.25 maps to 0.25, the same moment as a stored 0.25.
    double day = std::ceil(dt);
    return 2 * day - dt;
}

double DateFromLinear(double linear)
{
    if (linear >= 0)
        return linear;
    // The reverse step: -0.75 has floor -1 and fraction 0.25, which gives -1.25 again.
    double day = std::floor(linear);
    double fraction = linear - day;
    return day - fraction;
}

// Expects a value on the linear scale, not a stored date. NaN fails both comparisons and so counts
// as out of range.
bool InRange(double linear)
{
    return linear >= kMinDate && linear <= kMaxDate;
}

const wchar_t kInvalidText[] = L"Invalid DateTime";

}  // namespace

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return COleDateTime(st);
}

COleDateTime::COleDateTime() noexcept : m_dt(0), m_status(valid) {}

COleDateTime::COleDateTime(DATE dtSrc) noexcept : m_dt(dtSrc), m_status(valid)
{
    if (!InRange(LinearFromDate(dtSrc)))
        m_status = invalid;
}

COleDateTime::COleDateTime(__time64_t timeSrc) : m_dt(0), m_status(valid)
{
    struct tm t = {};
    // The conversion fails for times it cannot represent, such as negative ones; the date then
    // stays 0 with an invalid status.
    if (_localtime64_s(&t, &timeSrc) != 0) {
        m_status = invalid;
        return;
    }
    SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st) : m_dt(0), m_status(valid)
{
    // Milliseconds are dropped, as the date is built from whole seconds.
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(const FILETIME& ft) : m_dt(0), m_status(valid)
{
    FILETIME local;
    SYSTEMTIME st;
    if (!::FileTimeToLocalFileTime(&ft, &local) || !::FileTimeToSystemTime(&local, &st)) {
        m_status = invalid;
        return;
    }
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    : m_dt(0), m_status(valid)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    // The month is tested before the day because DaysInMonth relies on it; the chain stops at the
    // first failed test.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, nMonth) || nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 ||
        nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // Subtracting the negative epoch adds 25569 days: noon on 1 January 1970 gives 0 + 25569 + 0.5
    // = 25569.5.
    long long days = osDaysFromCivil(nYear, nMonth, nDay) - kOleEpochFrom1970;
    double linear = double(days) + (nHour * 3600 + nMin * 60 + nSec) / 86400.0;
    m_dt = DateFromLinear(linear);
    m_status = valid;
    return 0;
}

int COleDateTime::SetDate(int nYear, int nMonth, int nDay)
{
    return SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

int COleDateTime::SetTime(int nHour, int nMin, int nSec)
{
    // A time alone lies on day 0, 30 December 1899.
    if (nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // Replaces the whole value, so a date set earlier is lost. Day 0 is not negative, so no
    // mapping from the linear scale is needed.
    m_dt = (nHour * 3600 + nMin * 60 + nSec) / 86400.0;
    m_status = valid;
    return 0;
}

// Fills the calendar fields for the getters and formatters. On failure t is left untouched, so
// callers must not read it then.
bool COleDateTime::GetTm(struct tm& t) const
{
    if (m_status != valid)
        return false;
    double linear = LinearFromDate(m_dt);
    // The range is tested even with a valid status, since m_dt is public and can change without
    // m_status.
    if (!InRange(linear))
        return false;
    // Rounding to whole seconds before splitting removes floating-point error and lets a carry
    // reach the minute, hour and day.
    long long total = std::llround(linear * 86400.0);
    // Rounds down for negative totals too, so the seconds left over are never negative. A linear
    // -0.75 is -64800 seconds: the day is -(151199 / 86400) = -1 and 21600 seconds remain, which
    // is 06:00.
    long long days = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    long long secs = total - days * 86400;
    long long unixDays = days + kOleEpochFrom1970;
    const OsCivilDate date = osCivilFromDays(unixDays);
    const int y = int(date.year), m = date.month, d = date.day;
    t = {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = int(secs / 3600);
    t.tm_min = int(secs / 60 % 60);
    t.tm_sec = int(secs % 60);
    // Day 0 of 1970 was a Thursday, number 4 counting from Sunday as 0. The second remainder lifts
    // negative results: day -25570 gives -2, then 5, a Friday.
    t.tm_wday = int(((unixDays + 4) % 7 + 7) % 7);
    t.tm_yday = int(unixDays - osDaysFromCivil(y, 1, 1));
    t.tm_isdst = -1;
    return true;
}

int COleDateTime::GetYear() const
{
    struct tm t;
    return GetTm(t) ? t.tm_year + 1900 : -1;
}

int COleDateTime::GetMonth() const
{
    struct tm t;
    return GetTm(t) ? t.tm_mon + 1 : -1;
}

int COleDateTime::GetDay() const
{
    struct tm t;
    return GetTm(t) ? t.tm_mday : -1;
}

int COleDateTime::GetHour() const
{
    struct tm t;
    return GetTm(t) ? t.tm_hour : -1;
}

int COleDateTime::GetMinute() const
{
    struct tm t;
    return GetTm(t) ? t.tm_min : -1;
}

int COleDateTime::GetSecond() const
{
    struct tm t;
    return GetTm(t) ? t.tm_sec : -1;
}

int COleDateTime::GetDayOfWeek() const
{
    struct tm t;
    return GetTm(t) ? t.tm_wday + 1 : -1;
}

int COleDateTime::GetDayOfYear() const
{
    struct tm t;
    return GetTm(t) ? t.tm_yday + 1 : -1;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t;
    if (!GetTm(t))
        return false;
    TimeFormatter::ToSystemTime(t, st);
    return true;
}

bool COleDateTime::ParseDateTime(LPCWSTR lpszDate, DWORD dwFlags, LCID lcid)
{
    // Cleared first, so a failed parse leaves 0 rather than the previous date.
    m_dt = 0;
    if (!lpszDate || !*lpszDate) {
        m_status = invalid;
        return false;
    }
    DATE dt = 0;
    HRESULT hr = ::VarDateFromStr(const_cast<LPOLESTR>(lpszDate), lcid, dwFlags, &dt);
    if (FAILED(hr) || !InRange(LinearFromDate(dt))) {
        m_status = invalid;
        return false;
    }
    m_dt = dt;
    m_status = valid;
    return true;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const
{
    if (m_status == null)
        return CString();
    if (m_status != valid)
        return CString(kInvalidText);
    // The system allocates this string and the caller must free it, so the result is built before
    // the release. The length comes from the string's own count.
    BSTR text = nullptr;
    if (FAILED(::VarBstrFromDate(m_dt, lcid, dwFlags, &text)))
        return CString(kInvalidText);
    CString result(text, int(::SysStringLen(text)));
    ::SysFreeString(text);
    return result;
}

CString COleDateTime::Format(LPCWSTR lpszFormat) const
{
    if (m_status == null)
        return CString();
    struct tm t;
    if (!GetTm(t))
        return CString(kInvalidText);
    return TimeFormatter::Format(lpszFormat, t);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const
{
    COleDateTime r;
    if (m_status != valid || span.GetStatus() != COleDateTimeSpan::valid) {
        // Null wins over invalid here, whereas adding two spans lets invalid win.
        r.m_status = (m_status == null || span.GetStatus() == COleDateTimeSpan::null) ? null : invalid;
        return r;
    }
    // With -1.25 and a span of 1.5 days this is -0.75 + 1.5 = 0.75, 18:00 on day 0; adding to the
    // stored value would give 0.25.
    double linear = LinearFromDate(m_dt) + span.m_span;
    if (!InRange(linear)) {
        r.m_status = invalid;
        return r;
    }
    r.m_dt = DateFromLinear(linear);
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const
{
    // Negating a span keeps its status, so an invalid or null span still shows up in the result.
    return *this + (-span);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const
{
    COleDateTimeSpan r;
    if (m_status != valid || date.m_status != valid) {
        r.m_status =
            (m_status == null || date.m_status == null) ? COleDateTimeSpan::null : COleDateTimeSpan::invalid;
        return r;
    }
    // From 06:00 on day -1 (-1.25) to 06:00 on day 0 (0.25) this gives 0.25 + 0.75 = 1 day.
    r.m_span = LinearFromDate(m_dt) - LinearFromDate(date.m_dt);
    return r;
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& span)
{
    *this = *this + span;
    return *this;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& span)
{
    *this = *this - span;
    return *this;
}

bool COleDateTime::operator==(const COleDateTime& date) const noexcept
{
    return m_status == date.m_status && m_dt == date.m_dt;
}

bool COleDateTime::operator<(const COleDateTime& date) const noexcept
{
    // Stored values would sort wrongly within a negative day: -1.75 is 18:00 and -1.25 is 06:00 of
    // the same day.
    return LinearFromDate(m_dt) < LinearFromDate(date.m_dt);
}

CArchive& operator<<(CArchive& ar, const COleDateTime& date)
{
    return ar << LONG(date.m_status) << date.m_dt;
}

CArchive& operator>>(CArchive& ar, COleDateTime& date)
{
    LONG status = 0;
    // Reads in the order operator<< writes: a 32-bit status, then the double.
    ar >> status >> date.m_dt;
    date.m_status = COleDateTime::DateTimeStatus(status);
    return ar;
}
