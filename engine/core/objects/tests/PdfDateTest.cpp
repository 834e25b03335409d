#include "engine/core/objects/PdfDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <regex>
#include <string>

#include "engine/core/base/ByteString.h"

namespace {
std::string take(ByteString* s) {
  std::unique_ptr<ByteString> owned(s);
  return std::string(s->data, (size_t)s->length);
}

// 2024-01-15 12:00:00 UTC and 2024-07-15 12:00:00 UTC.
const int64_t winter = 1705320000;
const int64_t summer = 1721044800;

class ZoneScope {
public:
  explicit ZoneScope(const char* zone) {
    const char* old = getenv("TZ");
    hadOld = old != nullptr;
    if (old) saved = old;
    set(zone);
  }
  ~ZoneScope() { set(hadOld ? saved.c_str() : nullptr); }

private:
  static void set(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone ? zone : "");
    _tzset();
#else
    if (zone)
      setenv("TZ", zone, 1);
    else
      unsetenv("TZ");
    tzset();
#endif
  }
  bool hadOld = false;
  std::string saved;
};
}  // namespace

TEST(PdfDateTest, CurrentDateHasTheDateFormat) {
  std::string d = take(currentPdfDate());
  EXPECT_TRUE(std::regex_match(d, std::regex("D:20[0-9]{12}[-+][0-9]{2}'[0-9]{2}'"))) << d;
}

// Zones written in TZ forms that both C runtimes understand.
TEST(PdfDateTest, OffsetIncludesDaylightSaving) {
  struct {
    const char* zone;
    int64_t when;
    const char* expected;
  } cases[] = {
      {"JST-9", winter, "D:20240115210000+09'00'"},
      {"UTC0", summer, "D:20240715120000-00'00'"},
      {"IST-5:30", summer, "D:20240715173000+05'30'"},
#ifndef _WIN32
      // Summer time from the C runtime's own rules (the Windows runtime's are not reliable
      // under every TZ sequence; the consistency test below covers it there).
      {"EST5EDT", winter, "D:20240115070000-05'00'"},
      {"EST5EDT", summer, "D:20240715080000-04'00'"},
      // POSIX rules with explicit dates, so that no zone database is needed.
      {"CET-1CEST,M3.5.0,M10.5.0/3", winter, "D:20240115130000+01'00'"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", summer, "D:20240715140000+02'00'"},
      {"NST3:30NDT,M3.2.0,M11.1.0", summer, "D:20240715093000-02'30'"},
#endif
  };
  for (auto& c : cases) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(take(pdfDateForTime(c.when)), c.expected) << c.zone;
  }
}

TEST(PdfDateTest, CurrentDateInAZoneNineHoursEast) {
  ZoneScope zone("JST-9");
  std::string d = take(currentPdfDate());
  EXPECT_EQ(d.substr(d.size() - 7), "+09'00'") << d;
}

namespace {
// Seconds since 1970 (UTC) that a date text stands for: its wall clock less its offset.
int64_t momentOf(const std::string& d) {
  auto num = [&](size_t at, size_t n) { return std::stoll(d.substr(at, n)); };
  struct tm t = {};
  t.tm_year = (int)num(2, 4) - 1900;
  t.tm_mon = (int)num(6, 2) - 1;
  t.tm_mday = (int)num(8, 2);
  int64_t days = 0;
  for (int y = 1970; y < t.tm_year + 1900; ++y)
    days += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
  static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int year = t.tm_year + 1900;
  days += before[t.tm_mon] + (t.tm_mon > 1 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) +
          t.tm_mday - 1;
  int64_t wall = days * 86400 + num(10, 2) * 3600 + num(12, 2) * 60 + num(14, 2);
  int64_t offset = (num(17, 2) * 60 + num(20, 2)) * 60;
  return d[16] == '+' ? wall - offset : wall + offset;
}
}  // namespace

// Whatever zone rules the runtime applies, the date and its offset name the same moment.
TEST(PdfDateTest, DateAndOffsetAgreeAcrossSummerTime) {
  const char* zones[] = {"EST5EDT", "CET-1CEST", "JST-9", "UTC0"};
  for (const char* z : zones) {
    ZoneScope zone(z);
    for (int64_t when : {winter, summer}) {
      std::string d = take(pdfDateForTime(when));
      EXPECT_EQ(momentOf(d), when) << z << " " << d;
    }
  }
}
