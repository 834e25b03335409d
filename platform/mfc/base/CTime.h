// An absolute time in whole seconds since 1 January 1970 UTC, shown in local time.
#pragma once

#include "platform/mfc/base/CTimeSpan.h"

#include <ctime>

class CArchive;

class CTime
{
public:
    static CTime GetCurrentTime() noexcept;

    CTime() noexcept;
    CTime(__time64_t time) noexcept;
    // Local time; nDST < 0 lets the library decide. Throws CInvalidArgException for a
    // time that cannot be represented.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // A file time is UTC; it is converted exactly, without the local calendar.
    CTime(const FILETIME& ft, int nDST = -1);

    __time64_t GetTime() const noexcept;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    struct tm* GetLocalTm(struct tm* ptm) const;
    struct tm* GetGmtTm(struct tm* ptm) const;
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    CString Format(LPCWSTR pFormat) const;
    CString FormatGmt(LPCWSTR pFormat) const;

    CTime operator+(CTimeSpan span) const noexcept;
    CTime operator-(CTimeSpan span) const noexcept;
    CTimeSpan operator-(CTime time) const noexcept;
    CTime& operator+=(CTimeSpan span) noexcept;
    CTime& operator-=(CTimeSpan span) noexcept;
    bool operator==(CTime time) const noexcept { return m_time == time.m_time; }
    bool operator!=(CTime time) const noexcept { return m_time != time.m_time; }
    bool operator<(CTime time) const noexcept { return m_time < time.m_time; }
    bool operator>(CTime time) const noexcept { return m_time > time.m_time; }
    bool operator<=(CTime time) const noexcept { return m_time <= time.m_time; }
    bool operator>=(CTime time) const noexcept { return m_time >= time.m_time; }

private:
    __time64_t m_time;
};

// Archive form: the 32-bit marker 0x8000000A, then the time as a signed 64-bit value.
// Reading also accepts the older form, a bare 32-bit time.
CArchive& operator<<(CArchive& ar, CTime time);
CArchive& operator>>(CArchive& ar, CTime& rtime);
