#include "talk/rules/TalkStamp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <string>

namespace {

using kv::talk::IsNewerStamp;

// Runs the body with TZ set to the zone and puts the old value back after.
class ZoneScope {
public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld = old != nullptr;
    if (old) oldValue = old;
    Set(zone);
  }
  ~ZoneScope() {
    if (hadOld)
      Set(oldValue.c_str());
    else
      Set(nullptr);
  }

private:
  static void Set(const char* zone) {
#ifdef _WIN32
    std::string text = std::string("TZ=") + (zone ? zone : "");
    _putenv(text.c_str());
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
  std::string oldValue;
};

TEST(TalkStamp, SeventeenDigitsOfLocalTimeWithMilliseconds) {
  struct tm local = {};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = 9;
  EXPECT_EQ(kv::talk::FormatTalkStamp(local, 42), L"20260105070809042");
  local.tm_year = 5 - 1900;
  EXPECT_EQ(kv::talk::FormatTalkStamp(local, 999), L"   50105070809999");  // "%4d" pads with blanks

#ifndef _WIN32
  {
    // POSIX zone texts, so that the check needs no zone database.
    ZoneScope zone("KST-9");
    EXPECT_EQ(kv::talk::TalkStampAt(1797379200123LL), L"20261216090000123");
    EXPECT_EQ(kv::talk::TalkStampAt(-500), L"19700101085959500");  // milliseconds before 1970
  }
#endif

  // Now, to the second: the stamp's first 14 digits are the local time read before or after.
  const time_t before = std::time(nullptr);
  const std::wstring stamp = kv::talk::CurrentTalkStamp();
  const time_t after = std::time(nullptr);
  ASSERT_EQ(stamp.size(), 17u);
  for (wchar_t c : stamp) EXPECT_TRUE(c >= L'0' && c <= L'9');
  auto seconds = [](time_t t) {
    struct tm local = {};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    wchar_t text[32];
    std::wcsftime(text, 32, L"%Y%m%d%H%M%S", &local);
    return std::wstring(text);
  };
  const std::wstring head = stamp.substr(0, 14);
  EXPECT_TRUE(head == seconds(before) || head == seconds(after)) << testing::PrintToString(stamp);
}

TEST(TalkStamp, OnlyAGreaterStampIsNewer) {
  struct Case {
    const wchar_t* incoming;
    const wchar_t* held;
    bool newer;
  };
  const Case cases[] = {
      {L"20261216090000123", L"20261216090000123", false},
      {L"20261216090000124", L"20261216090000123", true},
      {L"20261216090000122", L"20261216090000123", false},
      {L"", L"20261216090000123", false},  // a missing stamp replaces nothing
      {L"20261216090000123", L"", true},
      {L"2026121609000012", L"20261216090000123", false},  // texts, not numbers
      {L"a", L"9", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNewerStamp(c.incoming, c.held), c.newer)
        << testing::PrintToString(std::wstring(c.incoming)) << " over "
        << testing::PrintToString(std::wstring(c.held));
  }
}

}  // namespace
