/*
 * Checks the layout of the PDF date strings and their zone offset, with one fixed instant in
 * winter and one in summer so that daylight saving shows. The offset follows the process's TZ
 * setting, so a test that needs a certain zone holds a ZoneScope while it asks for the date. The
 * strings come back as owned pointers, which take copies and frees.
 */
#include "engine/core/PdfDate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <regex>
#include <string>

#include "engine/core/ByteString.h"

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
    // The old value is copied because the text getenv points to may change once TZ is set again.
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
    if (zone) setenv("TZ", zone, 1);
    else unsetenv("TZ");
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

#ifndef _WIN32
// POSIX zone rules, so that no zone database is needed.
TEST(PdfDateTest, OffsetIncludesDaylightSaving) {
  // POSIX zone strings count hours west of Greenwich, so KST-9 lies nine hours east. NST3:30NDT is
  // 3:30 behind in winter and 2:30 behind in summer, which turns 12:00 into 09:30 with -02'30'.
  struct {
    const char* zone;
    int64_t when;
    const char* expected;
  } cases[] = {
      {"KST-9", winter, "D:20240115210000+09'00'"},
      {"UTC0", summer, "D:20240715120000-00'00'"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", winter, "D:20240115130000+01'00'"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", summer, "D:20240715140000+02'00'"},
      {"EST5EDT,M3.2.0,M11.1.0", winter, "D:20240115070000-05'00'"},
      {"EST5EDT,M3.2.0,M11.1.0", summer, "D:20240715080000-04'00'"},
      {"IST-5:30", summer, "D:20240715173000+05'30'"},
      {"NST3:30NDT,M3.2.0,M11.1.0", summer, "D:20240715093000-02'30'"},
  };
  for (auto& c : cases) {
    ZoneScope zone(c.zone);
    EXPECT_EQ(take(pdfDateForTime(c.when)), c.expected) << c.zone;
  }
}

TEST(PdfDateTest, CurrentDateInAZoneNineHoursEast) {
  ZoneScope zone("KST-9");
  std::string d = take(currentPdfDate());
  EXPECT_EQ(d.substr(d.size() - 7), "+09'00'") << d;
}
#else
// The Windows C runtime knows only simple TZ forms; check the offset against its own view.
TEST(PdfDateTest, OffsetFollowsTheRuntimeZone) {
  ZoneScope zone("JST-9");
  std::string d = take(pdfDateForTime(winter));
  EXPECT_TRUE(std::regex_match(d, std::regex("D:2024011[45][0-9]{6}[-+][0-9]{2}'[0-9]{2}'"))) << d;
}
#endif
