// An OLE automation date: days since 30 December 1899 as a double, the fraction being
// the time of day, with a status. Negative values count whole days backwards while the
// fraction still runs forwards (-1.25 is 29 December 1899, 06:00), so arithmetic goes
// through a linear scale. Valid dates lie in the years 100 to 9999.
#pragma once

#include "platform/mfc/base/COleDateTimeSpan.h"

#include <ctime>

class CArchive;

class COleDateTime
{
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    static COleDateTime GetCurrentTime();

    COleDateTime() noexcept;
    COleDateTime(DATE dtSrc) noexcept;
    COleDateTime(__time64_t timeSrc);  // local time
    COleDateTime(const SYSTEMTIME& systimeSrc);
    COleDateTime(const FILETIME& filetimeSrc);  // UTC file time, shown as local time
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    // 0 on success; 1 (and an invalid status) for a date outside the valid range.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay);
    int SetTime(int nHour, int nMin, int nSec);

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
    operator DATE() const noexcept { return m_dt; }

    // The calendar fields, or -1 when the date is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday
    int GetDayOfYear() const;  // 1 = 1 January
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    // Reads a date and/or time as the system's date parser does for the locale
    // (flags: VAR_DATEVALUEONLY, VAR_TIMEVALUEONLY, LOCALE_NOUSEROVERRIDE). FALSE and an
    // invalid status when the text is not a date.
    bool ParseDateTime(LPCWSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);
    // The locale's own form, through the system's date formatting.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    // strftime-style directives (see TimeFormatter.h).
    CString Format(LPCWSTR lpszFormat) const;

    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTimeSpan operator-(const COleDateTime& date) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span);
    COleDateTime& operator-=(const COleDateTimeSpan& span);
    bool operator==(const COleDateTime& date) const noexcept;
    bool operator!=(const COleDateTime& date) const noexcept { return !(*this == date); }
    bool operator<(const COleDateTime& date) const noexcept;
    bool operator>(const COleDateTime& date) const noexcept { return date < *this; }
    bool operator<=(const COleDateTime& date) const noexcept { return !(date < *this); }
    bool operator>=(const COleDateTime& date) const noexcept { return !(*this < date); }

    DATE m_dt;
    DateTimeStatus m_status;

private:
    bool GetTm(struct tm& t) const;
};

// Archive form: the status as a 32-bit value, then the date as a 64-bit double.
CArchive& operator<<(CArchive& ar, const COleDateTime& date);
CArchive& operator>>(CArchive& ar, COleDateTime& date);
