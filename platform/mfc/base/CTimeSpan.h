// A signed difference between two CTime values, in whole seconds.
#pragma once

#include "platform/mfc/base/CString.h"

// Wraps one signed count of seconds. The six comparisons look at that count alone, so two spans
// with equal counts are equal however they were built, and a negative span sorts below a zero one.
class CTimeSpan
{
public:
    CTimeSpan() noexcept;
    // Not explicit, so a plain number of seconds converts by itself: span < 60 compiles and
    // compares with one minute.
    CTimeSpan(__time64_t time) noexcept;
    // The three int parameters differ by position alone; swapping two of them still compiles and
    // gives another span.
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    LONGLONG GetDays() const noexcept;
    LONGLONG GetTotalHours() const noexcept;
    LONG GetHours() const noexcept;
    LONGLONG GetTotalMinutes() const noexcept;
    LONG GetMinutes() const noexcept;
    LONGLONG GetTotalSeconds() const noexcept;
    LONG GetSeconds() const noexcept;
    __time64_t GetTimeSpan() const noexcept;

    CTimeSpan operator+(CTimeSpan span) const noexcept;
    CTimeSpan operator-(CTimeSpan span) const noexcept;
    CTimeSpan& operator+=(CTimeSpan span) noexcept;
    CTimeSpan& operator-=(CTimeSpan span) noexcept;
    bool operator==(CTimeSpan span) const noexcept { return m_timeSpan == span.m_timeSpan; }
    bool operator!=(CTimeSpan span) const noexcept { return m_timeSpan != span.m_timeSpan; }
    bool operator<(CTimeSpan span) const noexcept { return m_timeSpan < span.m_timeSpan; }
    bool operator>(CTimeSpan span) const noexcept { return m_timeSpan > span.m_timeSpan; }
    bool operator<=(CTimeSpan span) const noexcept { return m_timeSpan <= span.m_timeSpan; }
    bool operator>=(CTimeSpan span) const noexcept { return m_timeSpan >= span.m_timeSpan; }

    // %D days, %H hours (00-23), %M minutes, %S seconds, %% a percent sign.
    CString Format(LPCWSTR pFormat) const;

private:
    __time64_t m_timeSpan;
};
