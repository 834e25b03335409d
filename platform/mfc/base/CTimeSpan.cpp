/*
 * Keeps a duration as one signed count of seconds and derives days, hours, minutes and seconds
 * from it by division. Each part getter subtracts the next larger unit's total from its own, and
 * Format builds its text from those parts.
 */
#include "platform/mfc/base/CTimeSpan.h"

CTimeSpan::CTimeSpan() noexcept : m_timeSpan(0) {}
CTimeSpan::CTimeSpan(__time64_t time) noexcept : m_timeSpan(time) {}
// The 64-bit 24 widens the whole sum, which would overflow 32 bits beyond 24855 days. One day, 2
// hours, 3 minutes and 4 seconds become 26 hours, 1563 minutes, then 93784 seconds.
CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + __time64_t(24) * lDays)))
{
}

LONGLONG CTimeSpan::GetDays() const noexcept
{
    return m_timeSpan / (24 * 3600);
}
LONGLONG CTimeSpan::GetTotalHours() const noexcept
{
    return m_timeSpan / 3600;
}
LONG CTimeSpan::GetHours() const noexcept
{
    // 93784 seconds hold 26 whole hours and 1 day, leaving 2. Division truncates towards zero, so
    // a negative span has negative parts: -90000 gives day -1 and hour -1.
    return LONG(GetTotalHours() - GetDays() * 24);
}
LONGLONG CTimeSpan::GetTotalMinutes() const noexcept
{
    return m_timeSpan / 60;
}
LONG CTimeSpan::GetMinutes() const noexcept
{
    return LONG(GetTotalMinutes() - GetTotalHours() * 60);
}
LONGLONG CTimeSpan::GetTotalSeconds() const noexcept
{
    return m_timeSpan;
}
LONG CTimeSpan::GetSeconds() const noexcept
{
    return LONG(m_timeSpan - GetTotalMinutes() * 60);
}
__time64_t CTimeSpan::GetTimeSpan() const noexcept
{
    return m_timeSpan;
}

CTimeSpan CTimeSpan::operator+(CTimeSpan span) const noexcept
{
    return CTimeSpan(m_timeSpan + span.m_timeSpan);
}
CTimeSpan CTimeSpan::operator-(CTimeSpan span) const noexcept
{
    return CTimeSpan(m_timeSpan - span.m_timeSpan);
}
CTimeSpan& CTimeSpan::operator+=(CTimeSpan span) noexcept
{
    m_timeSpan += span.m_timeSpan;
    return *this;
}
CTimeSpan& CTimeSpan::operator-=(CTimeSpan span) noexcept
{
    m_timeSpan -= span.m_timeSpan;
    return *this;
}

CString CTimeSpan::Format(LPCWSTR pFormat) const
{
    CString out;
    if (!pFormat)
        return out;
    for (const wchar_t* p = pFormat; *p; ++p) {
        // A percent sign at the very end has no letter after it and is copied as it stands.
        if (*p != L'%' || !p[1]) {
            out += *p;
            continue;
        }
        CString part;
        switch (*++p) {
        case L'D':
            part.Format(L"%I64d", (long long)GetDays());
            break;
        case L'H':
            part.Format(L"%02ld", (long)GetHours());
            break;
        case L'M':
            part.Format(L"%02ld", (long)GetMinutes());
            break;
        case L'S':
            part.Format(L"%02ld", (long)GetSeconds());
            break;
        default:
            // Any other letter loses its percent sign, which also turns %% into a single one.
            part = *p;
            break;
        }
        out += part;
    }
    return out;
}
