/*
 * Holds a time span as a double count of days with a status. The GetTotal methods convert that
 * number to one unit, fraction included, while GetDays to GetSeconds split it into parts that add
 * up to the rounded span. Arithmetic carries the status along with the number.
 */
#include "platform/mfc/base/COleDateTimeSpan.h"

#include <cmath>

COleDateTimeSpan::COleDateTimeSpan() noexcept : m_span(0), m_status(valid) {}
COleDateTimeSpan::COleDateTimeSpan(double dblSpanSrc) noexcept : m_span(dblSpanSrc), m_status(valid) {}
COleDateTimeSpan::COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
{
    // The parts are simply summed, so they need not be in clock range: 36 hours gives 1.5 days.
    m_span = lDays + nHours / 24.0 + nMins / (24.0 * 60) + nSecs / (24.0 * 3600);
    m_status = valid;
}

double COleDateTimeSpan::GetTotalDays() const noexcept
{
    return m_span;
}
double COleDateTimeSpan::GetTotalHours() const noexcept
{
    return m_span * 24;
}
double COleDateTimeSpan::GetTotalMinutes() const noexcept
{
    return m_span * 24 * 60;
}
double COleDateTimeSpan::GetTotalSeconds() const noexcept
{
    return m_span * 24 * 3600;
}

namespace {
// Whole seconds of the span, rounded to the nearest second.
long long RoundedSeconds(double span)
{
    // Rounding comes before the split so that a span stored as just under 60 seconds reads as 1
    // minute 0 seconds, not 0 minutes 59.
    return std::llround(span * 24 * 3600);
}
}  // namespace

LONG COleDateTimeSpan::GetDays() const noexcept
{
    return LONG(RoundedSeconds(m_span) / 86400);
}
LONG COleDateTimeSpan::GetHours() const noexcept
{
    // Takes the hours left after whole days: 1.5 days is 129600 seconds, 36 hours, so 12. Division
    // truncates towards zero, so -1.5 days gives -1 day and -12 hours.
    return LONG(RoundedSeconds(m_span) / 3600 % 24);
}
LONG COleDateTimeSpan::GetMinutes() const noexcept
{
    return LONG(RoundedSeconds(m_span) / 60 % 60);
}
LONG COleDateTimeSpan::GetSeconds() const noexcept
{
    return LONG(RoundedSeconds(m_span) % 60);
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& span) const noexcept
{
    COleDateTimeSpan r(m_span + span.m_span);
    // Invalid outranks null when the two meet.
    if (m_status != valid || span.m_status != valid)
        r.m_status = (m_status == invalid || span.m_status == invalid) ? invalid : null;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& span) const noexcept
{
    return *this + (-span);
}

COleDateTimeSpan COleDateTimeSpan::operator-() const noexcept
{
    COleDateTimeSpan r(-m_span);
    // The constructor sets the status to valid, so the original one has to be copied over.
    r.m_status = m_status;
    return r;
}

bool COleDateTimeSpan::operator==(const COleDateTimeSpan& span) const noexcept
{
    return m_status == span.m_status && m_span == span.m_span;
}
