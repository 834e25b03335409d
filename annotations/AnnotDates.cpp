/*
 * Converts between moments in seconds and text: PDF dates in both directions, time stamps inward,
 * captions outward. Both parsers read their digits through readFields and check them with Valid.
 * They then part: a PDF date is computed arithmetically from its own offset, a time stamp goes to
 * the system as local time. Since 0 reports failure, the moment 0 itself cannot be told from it.
 */
#include "annotations/AnnotDates.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDate.h"
#include "platform/os/CivilDate.h"
#include "platform/os/LocalTime.h"

namespace {

// The value of the leading digits of count characters from at (fewer where the text ends).
template <class Char>
int fieldValue(const Char* text, int length, int at, int count) {
  // Without a leading digit the value is 0, which Valid refuses for a month or day but accepts for
  // an hour, minute or second.
  int value = 0;
  for (int i = at; i < at + count && i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

struct Fields {
  int year, month, day, hour, minute, second;
  bool Valid() const {
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
  }
  // The fields read as a UTC wall clock.
  int64_t AsUtc() const {
    return osDaysFromCivil(year, month, day) * 86400 + hour * 3600LL + minute * 60LL + second;
  }
};

template <class Char>
Fields readFields(const Char* text, int length, int at) {
  return {fieldValue(text, length, at, 4),      fieldValue(text, length, at + 4, 2),
          fieldValue(text, length, at + 6, 2),  fieldValue(text, length, at + 8, 2),
          fieldValue(text, length, at + 10, 2), fieldValue(text, length, at + 12, 2)};
}

}  // namespace

std::string FormatPdfDateText(int64_t time) {
  std::unique_ptr<ByteString> text(pdfDateForTime(time));
  return std::string(text->data, (size_t)text->length);
}

int64_t ParsePdfDate(const ByteString* date) {
  return date ? ParsePdfDateBytes(date->data, date->length) : 0;
}

int64_t ParsePdfDateBytes(const char* s, int length) {
  // 16 bytes are the prefix "D:" and 14 digits, so the six fields lie inside the text.
  if (!s || length < 16 || s[0] != 'D' || s[1] != ':' || s[2] < '0' || s[2] > '9') return 0;
  const Fields f = readFields(s, length, 2);
  if (!f.Valid()) return 0;
  int64_t offset = 0;
  if (length >= 19 && (s[16] == '+' || s[16] == '-')) {
    // offset is in minutes. "D:20240701120000+05'30'" gives 300 + 30 = 330, and 12:00 less 330
    // minutes is 06:30 UTC.
    offset = 60LL * fieldValue(s, length, 17, 2);
    if (length >= 23 && (s[19] == '\'' || s[22] == '\'')) offset += fieldValue(s, length, 20, 2);
    if (s[16] == '-') offset = -offset;
  }
  // The date names its own offset (none: UTC), so the local zone has no say: a date written in
  // summer reads back as the moment it was written.
  return f.AsUtc() - 60 * offset;
}

int64_t ParseTimeStamp(const wchar_t* text) {
  if (!text) return 0;
  // Stopping at 14 leaves the milliseconds out. A shorter stamp passes if its date is whole:
  // "20240701" means local midnight.
  int length = 0;
  while (length < 14 && text[length]) ++length;
  const Fields f = readFields(text, length, 0);
  if (!f.Valid()) return 0;
  struct tm local = {};
  // struct tm counts years from 1900 and months from 0: July 2024 is 124 and 6.
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  int64_t moment = 0;
  return osLocalToUtc(&local, &moment) ? moment : 0;
}

std::wstring CaptionTimeText(int64_t time) {
  struct tm local = {};
  if (!osLocalTime(time, &local)) return L"[]";
  wchar_t text[64];
  swprintf(text, sizeof text / sizeof text[0], L"[%04d-%02d-%02d %02d:%02d]", local.tm_year + 1900,
           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  return text;
}
