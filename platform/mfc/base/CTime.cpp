/*
 * Reduces calendar input to one stored count of seconds and expands that count again through the C
 * runtime each time a field or text is wanted. The field getters and the formatting methods throw
 * when the expansion fails, while GetLocalTm, GetGmtTm and GetAsSystemTime report it in their
 * return value. Arithmetic and archiving work on the count alone and do not consult the calendar.
 */
#include "platform/mfc/base/CTime.h"

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/TimeFormatter.h"

namespace {

constexpr DWORD kTime64Marker = 0x8000000A;

struct tm LocalTm(__time64_t t)
{
    struct tm result = {};
    if (_localtime64_s(&result, &t) != 0)
        AfxThrowInvalidArgException();
    return result;
}

}  // namespace

CTime CTime::GetCurrentTime() noexcept
{
    return CTime(_time64(nullptr));
}

CTime::CTime() noexcept : m_time(0) {}
CTime::CTime(__time64_t time) noexcept : m_time(time) {}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    // Month lengths are not checked here: 31 April passes, and _mktime64 carries it over to 1 May.
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 ||
        nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59)
        AfxThrowInvalidArgException();
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    t.tm_isdst = nDST;
    m_time = _mktime64(&t);
    // The runtime returns -1 for a time it cannot represent, so that value is never kept as a
    // result here.
    if (m_time == -1)
        AfxThrowInvalidArgException();
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

CTime::CTime(const FILETIME& ft, int)
{
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    // Dividing while the value is still unsigned keeps the full tick range; the signed subtraction
    // then lets dates before 1970 come out negative. For example, 116444736000000000 ticks give
    // 11644473600 seconds and so a stored time of 0. Fractions of a second are dropped.
    u.HighPart = ft.dwHighDateTime;
    // 100-nanosecond ticks since 1601 to seconds since 1970.
    m_time = __time64_t(u.QuadPart / 10000000ULL) - 11644473600LL;
}

__time64_t CTime::GetTime() const noexcept
{
    return m_time;
}
int CTime::GetYear() const
{
    return LocalTm(m_time).tm_year + 1900;
}
int CTime::GetMonth() const
{
    return LocalTm(m_time).tm_mon + 1;
}
int CTime::GetDay() const
{
    return LocalTm(m_time).tm_mday;
}
int CTime::GetHour() const
{
    return LocalTm(m_time).tm_hour;
}
int CTime::GetMinute() const
{
    return LocalTm(m_time).tm_min;
}
int CTime::GetSecond() const
{
    return LocalTm(m_time).tm_sec;
}
int CTime::GetDayOfWeek() const
{
    return LocalTm(m_time).tm_wday + 1;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    if (!ptm || _localtime64_s(ptm, &m_time) != 0)
        return nullptr;
    return ptm;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    if (!ptm || _gmtime64_s(ptm, &m_time) != 0)
        return nullptr;
    return ptm;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t;
    // On failure st is left untouched.
    if (!GetLocalTm(&t))
        return false;
    TimeFormatter::ToSystemTime(t, st);
    return true;
}

CString CTime::Format(LPCWSTR pFormat) const
{
    struct tm t;
    if (!GetLocalTm(&t))
        AfxThrowInvalidArgException();
    return TimeFormatter::Format(pFormat, t);
}

CString CTime::FormatGmt(LPCWSTR pFormat) const
{
    struct tm t;
    if (!GetGmtTm(&t))
        AfxThrowInvalidArgException();
    return TimeFormatter::Format(pFormat, t);
}

CTime CTime::operator+(CTimeSpan span) const noexcept
{
    // A span is a fixed number of seconds, so adding one day across a daylight-saving change
    // shifts the local hour.
    return CTime(m_time + span.GetTimeSpan());
}
CTime CTime::operator-(CTimeSpan span) const noexcept
{
    return CTime(m_time - span.GetTimeSpan());
}
CTimeSpan CTime::operator-(CTime time) const noexcept
{
    return CTimeSpan(m_time - time.m_time);
}
CTime& CTime::operator+=(CTimeSpan span) noexcept
{
    m_time += span.GetTimeSpan();
    return *this;
}
CTime& CTime::operator-=(CTimeSpan span) noexcept
{
    m_time -= span.GetTimeSpan();
    return *this;
}

CArchive& operator<<(CArchive& ar, CTime time)
{
    return ar << kTime64Marker << LONGLONG(time.GetTime());
}

CArchive& operator>>(CArchive& ar, CTime& rtime)
{
    DWORD first = 0;
    ar >> first;
    if (first == kTime64Marker) {
        LONGLONG value = 0;
        ar >> value;
        rtime = CTime(__time64_t(value));
    } else {
        // The cast to LONG restores the sign before widening: 0xFFFFFFFF is read as -1, one second
        // before 1970, and not as a date in 2106.
        rtime = CTime(__time64_t(LONG(first)));
    }
    return ar;
}
