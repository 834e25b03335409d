// A difference between two COleDateTime values, in days (with a fraction for the time).
#pragma once

#include "platform/mfc/base/CString.h"

// Number and status are independent: changing one through its public member or SetStatus leaves
// the other as it was.
class COleDateTimeSpan
{
public:
    // COleDateTime has its own status type with an extra error value, so the two are translated by
    // name rather than cast.
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() noexcept;
    COleDateTimeSpan(double dblSpanSrc) noexcept;
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;
    DateTimeSpanStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeSpanStatus status) noexcept { m_status = status; }

    double GetTotalDays() const noexcept;
    double GetTotalHours() const noexcept;
    double GetTotalMinutes() const noexcept;
    double GetTotalSeconds() const noexcept;
    // These four return the parts of one rounded span, each with the sign of the whole; GetHours
    // is the hours beyond full days, not the total.
    LONG GetDays() const noexcept;
    LONG GetHours() const noexcept;
    LONG GetMinutes() const noexcept;
    LONG GetSeconds() const noexcept;
    // Yields the number whatever the status, so callers should test GetStatus first.
    operator double() const noexcept { return m_span; }

    COleDateTimeSpan operator+(const COleDateTimeSpan& span) const noexcept;
    COleDateTimeSpan operator-(const COleDateTimeSpan& span) const noexcept;
    COleDateTimeSpan operator-() const noexcept;
    bool operator==(const COleDateTimeSpan& span) const noexcept;
    bool operator!=(const COleDateTimeSpan& span) const noexcept { return !(*this == span); }

    double m_span;
    DateTimeSpanStatus m_status;
};
