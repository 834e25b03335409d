/*
 * Checks the two date types: COleDateTime, which holds a day number with a fraction, and CTime,
 * which holds seconds since 1970. The tests convert calendar fields to the stored value and back,
 * then cover range limits, arithmetic, parsing and formatting. Dates before 30 December 1899 get
 * special attention because their stored value is not a linear scale. The types also differ on bad
 * input: COleDateTime records an invalid status, while the CTime constructor throws.
 */
#include "platform/mfc/base/COleDateTime.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CTime.h"

#include <gtest/gtest.h>

namespace {

TEST(COleDateTimeTest, CalendarFields)
{
    // One row serves both directions: the fields must give dt, and dt must give the fields back.
    // Days of the week count from 1 for Sunday.
    struct Case
    {
        int y, m, d, h, mi, s;
        double dt;
        int dayOfWeek;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 7},       // day zero, a Saturday
        {1900, 1, 1, 12, 0, 0, 2.5, 2},        // Monday noon
        {1899, 12, 29, 6, 0, 0, -1.25, 6},     // before day zero the fraction still runs forward
        {2024, 2, 29, 18, 0, 0, 45351.75, 5},  // leap day, Thursday
        {2024, 3, 5, 10, 20, 30, 45356.430902777778, 3},
        {100, 1, 1, 0, 0, 0, -657434.0, 6},
        {9999, 12, 31, 0, 0, 0, 2958465.0, 6},
    };
    for (const auto& c : cases) {
        COleDateTime d(c.y, c.m, c.d, c.h, c.mi, c.s);
        ASSERT_EQ(d.GetStatus(), COleDateTime::valid) << c.y;
        // 1e-9 of a day is under a tenth of a millisecond.
        EXPECT_NEAR(d.m_dt, c.dt, 1e-9) << c.y << "-" << c.m << "-" << c.d;
        COleDateTime back(c.dt);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.m);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        EXPECT_EQ(back.GetSecond(), c.s);
        EXPECT_EQ(back.GetDayOfWeek(), c.dayOfWeek) << c.y;
    }
    EXPECT_EQ(COleDateTime(2024, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
}

TEST(COleDateTimeTest, InvalidDates)
{
    COleDateTime d;
    // SetDate returns 1 for failure and 0 for success. Year 99 is just below the lower limit of
    // 100.
    EXPECT_EQ(d.SetDate(99, 12, 31), 1);
    EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
    // Field getters give -1 while the status is invalid.
    EXPECT_EQ(d.GetYear(), -1);
    EXPECT_EQ(d.SetDate(10000, 1, 1), 1);
    EXPECT_EQ(d.SetDate(2023, 2, 29), 1);
    EXPECT_EQ(d.SetDateTime(2024, 1, 1, 24, 0, 0), 1);
    // A later valid date clears the invalid status, so the object can be reused.
    EXPECT_EQ(d.SetDate(2023, 2, 28), 0);
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_STREQ(COleDateTime(2023, 2, 30, 0, 0, 0).Format(L"%Y").GetString(), L"Invalid DateTime");
    COleDateTime n;
    // Null is a separate state from invalid: it formats as an empty string rather than as an error
    // text.
    n.SetStatus(COleDateTime::null);
    EXPECT_STREQ(n.Format(L"%Y").GetString(), L"");
}

TEST(COleDateTimeTest, Arithmetic)
{
    COleDateTime feb28(2024, 2, 28, 0, 0, 0);
    COleDateTime next = feb28 + COleDateTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(next.GetMonth(), 2);
    EXPECT_EQ(next.GetDay(), 29);
    next += COleDateTimeSpan(1, 12, 0, 0);
    EXPECT_EQ(next.GetMonth(), 3);
    EXPECT_EQ(next.GetDay(), 1);
    EXPECT_EQ(next.GetHour(), 12);

    // Across day zero: 30 Dec 1899 06:00 minus 12 hours is 29 Dec 1899 18:00 (-1.75).
    COleDateTime early(1899, 12, 30, 6, 0, 0);
    // Subtraction has to run on a linear scale: 0.25 - 0.5 = -0.25. Converted back, that is day -1
    // plus 0.75, stored as -1.75. Using the stored values directly would leave -0.25, which reads
    // as 06:00 on day zero.
    COleDateTime before = early - COleDateTimeSpan(0, 12, 0, 0);
    EXPECT_NEAR(before.m_dt, -1.75, 1e-12);
    EXPECT_EQ(before.GetDay(), 29);
    EXPECT_EQ(before.GetHour(), 18);
    COleDateTimeSpan span = early - before;
    EXPECT_NEAR(span.GetTotalHours(), 12.0, 1e-9);
    EXPECT_TRUE(before < early);
    // Comparing the raw numbers would give the opposite answer. On the linear scale they are -0.75
    // and -0.25, which puts them in the right order.
    EXPECT_TRUE(COleDateTime(-1.25) < COleDateTime(-1.75));  // 06:00 before 18:00 of the same day

    COleDateTimeSpan diff = COleDateTime(2024, 3, 5, 10, 20, 30) - COleDateTime(2024, 3, 1, 8, 0, 0);
    // These getters split the span into parts, 4 days 02:20:30; they are not totals like
    // GetTotalHours.
    EXPECT_EQ(diff.GetDays(), 4);
    EXPECT_EQ(diff.GetHours(), 2);
    EXPECT_EQ(diff.GetMinutes(), 20);
    EXPECT_EQ(diff.GetSeconds(), 30);

    COleDateTime edge(9999, 12, 31, 0, 0, 0);
    // Going past the last valid date marks the result invalid instead of wrapping or throwing.
    EXPECT_EQ((edge + COleDateTimeSpan(2, 0, 0, 0)).GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTimeTest, ParseAndFormat)
{
    // Fixes the locale so that 3/5/2024 means 5 March whatever the user's settings are.
    const LCID english = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    COleDateTime d;
    ASSERT_TRUE(d.ParseDateTime(L"2024-03-05 10:20:30", 0, english));
    EXPECT_EQ(d.GetYear(), 2024);
    EXPECT_EQ(d.GetMonth(), 3);
    EXPECT_EQ(d.GetDay(), 5);
    EXPECT_EQ(d.GetHour(), 10);
    EXPECT_EQ(d.GetSecond(), 30);
    // With the date-only flag the time part becomes midnight, so nothing is left over from the
    // 10:20:30 parsed before.
    ASSERT_TRUE(d.ParseDateTime(L"3/5/2024", VAR_DATEVALUEONLY, english));
    EXPECT_EQ(d.GetDay(), 5);
    EXPECT_EQ(d.GetHour(), 0);
    ASSERT_TRUE(d.ParseDateTime(L"14:05", VAR_TIMEVALUEONLY, english));
    EXPECT_EQ(d.GetHour(), 14);
    EXPECT_EQ(d.GetMinute(), 5);
    EXPECT_FALSE(d.ParseDateTime(L"not a date", 0, english));
    EXPECT_EQ(d.GetStatus(), COleDateTime::invalid);
    EXPECT_FALSE(d.ParseDateTime(L"", 0, english));

    COleDateTime t(2024, 3, 5, 9, 7, 3);
    EXPECT_STREQ(t.Format(L"%Y-%m-%d %H:%M:%S").GetString(), L"2024-03-05 09:07:03");
    EXPECT_STREQ(t.Format(L"%Y%m%d%H%M%S").GetString(), L"20240305090703");
    // The # flag drops the leading zero. %j is the day of the year: 31 + 29 + 5 = 65, padded to
    // three digits.
    EXPECT_STREQ(t.Format(L"%#d/%#m %A %b %j %p %I").GetString(), L"5/3 Tuesday Mar 065 AM 09");
    // The text depends on the system's locale data, so it is only checked for being non-empty.
    EXPECT_FALSE(t.Format(0, english).IsEmpty());
}

TEST(CTimeTest, LocalTimeAndSpans)
{
    CTime t(2024, 3, 5, 10, 20, 30);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 3);
    EXPECT_EQ(t.GetDay(), 5);
    EXPECT_EQ(t.GetHour(), 10);
    EXPECT_EQ(t.GetMinute(), 20);
    EXPECT_EQ(t.GetSecond(), 30);
    EXPECT_EQ(t.GetDayOfWeek(), 3);
    EXPECT_STREQ(t.Format(L"%Y-%m-%d %H:%M:%S").GetString(), L"2024-03-05 10:20:30");
    // 1 day 02:03:04 is 86400 + 7200 + 180 + 4 = 93784 seconds.
    CTime later = t + CTimeSpan(1, 2, 3, 4);
    CTimeSpan span = later - t;
    EXPECT_EQ(span.GetTotalSeconds(), 93784);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 2);
    EXPECT_EQ(span.GetMinutes(), 3);
    EXPECT_EQ(span.GetSeconds(), 4);
    EXPECT_STREQ(span.Format(L"%D:%H:%M:%S").GetString(), L"1:02:03:04");
    EXPECT_TRUE(later > t);
    // FormatGmt is used because local formatting of time 0 would vary with the time zone.
    EXPECT_STREQ(CTime(__time64_t(0)).FormatGmt(L"%Y-%m-%d %H:%M:%S").GetString(), L"1970-01-01 00:00:00");

    // File times are UTC and convert exactly.
    FILETIME ft;
    ULARGE_INTEGER u;
    // A FILETIME counts units of 100 ns from 1601, so seconds are multiplied by 10000000.
    // 11644473600 seconds separate 1601 from 1970, and the extra 86400 is one day, the value
    // expected back.
    u.QuadPart = (11644473600ULL + 86400ULL) * 10000000ULL;
    ft.dwLowDateTime = u.LowPart;
    ft.dwHighDateTime = u.HighPart;
    EXPECT_EQ(CTime(ft).GetTime(), 86400);

    // Both kinds of time give the same SYSTEMTIME for one local moment.
    SYSTEMTIME fromTime, fromDate;
    ASSERT_TRUE(t.GetAsSystemTime(fromTime));
    ASSERT_TRUE(COleDateTime(2024, 3, 5, 10, 20, 30).GetAsSystemTime(fromDate));
    for (const SYSTEMTIME& st : {fromTime, fromDate}) {
        EXPECT_EQ(st.wYear, 2024);
        EXPECT_EQ(st.wMonth, 3);
        EXPECT_EQ(st.wDay, 5);
        EXPECT_EQ(st.wDayOfWeek, 2);  // Tuesday (GetDayOfWeek counts from 1)
        EXPECT_EQ(st.wHour, 10);
        EXPECT_EQ(st.wMinute, 20);
        EXPECT_EQ(st.wSecond, 30);
        EXPECT_EQ(st.wMilliseconds, 0);
    }

    CTime now = CTime::GetCurrentTime();
    EXPECT_GT(now.GetYear(), 2020);
    try {
        // Month 13 must make the constructor throw; reaching FAIL means it was accepted.
        CTime bad(2024, 13, 1, 0, 0, 0);
        FAIL();
    } catch (CException* e) {
        e->Delete();
    }
}

}  // namespace
