// PDF dates, talk time stamps and PDF text strings, in zones with and without summer time.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "annotations/AnnotDates.h"
#include "annotations/AnnotationCore.h"
#include "annotations/AnnotTexts.h"
#include "annotations/tests/AnnotZone.h"
#include "engine/core/base/ByteString.h"

namespace {

int64_t parse(const std::string& text) { return ParsePdfDateBytes(text.data(), (int)text.size()); }

// 2024-03-01 06:45:00 UTC.
const int64_t kMarchMoment = 1709275500;

}  // namespace

// What a date text denotes does not depend on the zone it is read in.
TEST(AnnotDatesTest, ParsedDatesNameOneMoment) {
  struct {
    const char* date;
    int64_t expected;
  } cases[] = {
      {"D:20240301154500+09'00'", kMarchMoment},
      {"D:20240301064500Z", kMarchMoment},
      {"D:20240301064500", kMarchMoment},
      {"D:20240301154500+09", kMarchMoment},
      {"D:20240301154500+09'00", kMarchMoment},
      {"D:20240301014500-05'00'", kMarchMoment},
      // Minutes count only with a "'" after the hours or after the minutes.
      {"D:20240301123000+05'30'", kMarchMoment + 15 * 60},
      {"D:20240301123000+05'30", kMarchMoment + 45 * 60},
      // Not dates: too short, no "D:", no digit after it.
      {"D:2024030106450", 0},
      {"X:20240301064500Z", 0},
      {"D:x0240301064500Z", 0},
      {"", 0},
      // Out of range fields answer 0 instead of a moment the system would shift.
      {"D:20241301064500Z", 0},
      {"D:20240001064500Z", 0},
      {"D:20240300064500Z", 0},
      {"D:20240332064500Z", 0},
      {"D:20240301244500Z", 0},
      {"D:20240301066000Z", 0},
      {"D:20240301064560Z", 0},
      {"D:18991231235959Z", 0},
      // A field counts the value of its leading digits.
      {"D:2024030106450xZ", kMarchMoment},
  };
  for (const char* zone : {"Asia/Seoul", "Europe/Berlin", "UTC"}) {
    if (!AnnotZone::Enter(zone)) continue;
    for (auto& c : cases) EXPECT_EQ(parse(c.date), c.expected) << c.date << " in " << zone;
  }
}

TEST(AnnotDatesTest, MinutesOfTheOffset) {
  // +05'30' is half an hour before +05; the 22-byte "+05'30" ignores its minutes.
  EXPECT_EQ(parse("D:20240301154500+05'30'"), parse("D:20240301154500+05") - 30 * 60);
  EXPECT_EQ(parse("D:20240301154500+05'30"), parse("D:20240301154500+05"));
  EXPECT_EQ(parse("D:20240301154500+09"), parse("D:20240301154500+09'00'"));
  EXPECT_EQ(ParsePdfDate(nullptr), 0);
  ByteString fifteen("D:2024030115450");
  EXPECT_EQ(ParsePdfDate(&fifteen), 0);
}

TEST(AnnotDatesTest, FormattedInKorea) {
  ENTER_ZONE_OR_SKIP("Asia/Seoul");
  EXPECT_EQ(FormatPdfDateText(0), "D:19700101090000+09'00'");
  EXPECT_EQ(FormatPdfDateText(kMarchMoment), "D:20240301154500+09'00'");
  EXPECT_EQ(parse(FormatPdfDateText(kMarchMoment)), kMarchMoment);
}

// The offset written is the one in force at the moment, so a summer date parses back to the
// moment it was written.
TEST(AnnotDatesTest, SummerTimeInBerlin) {
  ENTER_ZONE_OR_SKIP("Europe/Berlin");
  const int64_t july = 1721044800;  // 2024-07-15 12:00:00 UTC
  EXPECT_EQ(FormatPdfDateText(july), "D:20240715140000+02'00'");
  EXPECT_EQ(FormatPdfDateText(kMarchMoment), "D:20240301074500+01'00'");
  for (int64_t t : {july, kMarchMoment, (int64_t)1711846800 /* 2024-03-31 01:00 UTC */})
    EXPECT_EQ(parse(FormatPdfDateText(t)), t) << FormatPdfDateText(t);
}

TEST(AnnotDatesTest, DatesAfter2038KeepTheirMoment) {
  ENTER_ZONE_OR_SKIP("Asia/Seoul");
  const int64_t later = 4102444800LL;  // 2100-01-01 00:00:00 UTC
  EXPECT_EQ(FormatPdfDateText(later), "D:21000101090000+09'00'");
  EXPECT_EQ(parse("D:21000101090000+09'00'"), later);
}

// A talk time stamp is local wall-clock time; the milliseconds are ignored.
TEST(AnnotDatesTest, TalkTimeStamps) {
  for (const char* zone : {"Asia/Seoul", "Europe/Berlin"}) {
    if (!AnnotZone::Enter(zone)) continue;
    const bool korea = std::string(zone) == "Asia/Seoul";
    EXPECT_EQ(ParseTimeStamp(L"20240301154500123"), kMarchMoment + (korea ? 0 : 8 * 3600)) << zone;
    EXPECT_EQ(ParseTimeStamp(L"20240301154500"), ParseTimeStamp(L"20240301154500999")) << zone;
    // Summer time in Berlin: two hours ahead in July.
    if (!korea) {
      EXPECT_EQ(ParseTimeStamp(L"20240715140000000"), 1721044800) << zone;
    }
  }
  EXPECT_EQ(ParseTimeStamp(nullptr), 0);
  for (const wchar_t* bad :
       {L"", L"2024", L"20241301154500000", L"20240301244500000", L"18990301154500000", L"abcdefghijklmnop"})
    EXPECT_EQ(ParseTimeStamp(bad), 0);
}

TEST(AnnotDatesTest, CaptionTime) {
  ENTER_ZONE_OR_SKIP("Asia/Seoul");
  // 2015-03-02 14:05 in Korea.
  EXPECT_EQ(CaptionTimeText(1425272700), L"[2015-03-02 14:05]");
  EXPECT_EQ(kv::annot::CaptionText(L"", 1425272700), L"[][2015-03-02 14:05]");
  EXPECT_EQ(kv::annot::CaptionText(L"Kim", 1425272700), L"[Kim][2015-03-02 14:05]");
  AnnotationCore a;
  a.modificationTime = 1425272700;
  EXPECT_EQ(a.CaptionText(), L"[][2015-03-02 14:05]");
}

TEST(AnnotDatesTest, PdfTextStrings) {
  struct {
    std::string bytes;
    std::wstring expected;
  } cases[] = {
      {std::string("\xFE\xFF\0A\0B\0\0\0C", 10), L"AB"},
      {std::string("\xFE\xFF\xAC\x00", 4), L"\xAC00"},
      {"plain", L"plain"},
      {"", L""},
      // PDFDocEncoding's 0x80 is the bullet.
      {"\x80", L"\x2022"},
  };
  for (auto& c : cases) {
    ByteString text(c.bytes.data(), (int)c.bytes.size());
    EXPECT_EQ(kv::annot::PdfTextToWide(&text), c.expected);
  }
  EXPECT_EQ(kv::annot::PdfTextToWide(nullptr), L"");
}
