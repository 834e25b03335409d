/*
 * Turns a moment into a local-time text and compares such texts. CurrentTalkStamp reads the clock,
 * TalkStampAt splits the milliseconds and FormatTalkStamp prints them. The zero-padded fields run
 * from year down to millisecond, so for four-digit years text order is the order of the local
 * times.
 */
#include "talk/rules/TalkStamp.h"

#include <chrono>
#include <cwchar>
#include <cstdio>

#include "platform/os/LocalTime.h"

namespace kv::talk {

std::wstring FormatTalkStamp(const struct tm& local, int millisecond) {
  wchar_t text[64];
  std::swprintf(text, sizeof text / sizeof text[0], L"%4d%02d%02d%02d%02d%02d%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millisecond);
  return text;
}

std::wstring TalkStampAt(int64_t milliseconds) {
  int64_t seconds = milliseconds / 1000;
  int64_t rest = milliseconds % 1000;
  // Division truncates toward zero, so -1 ms gives 0 seconds and rest -1; this turns it into
  // second -1 and 999 ms.
  if (rest < 0) {
    rest += 1000;
    --seconds;
  }
  struct tm local = {};
  if (!osLocalTime(seconds, &local)) return std::wstring();
  return FormatTalkStamp(local, static_cast<int>(rest));
}

std::wstring CurrentTalkStamp() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return TalkStampAt(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool IsNewerStamp(std::wstring_view incoming, std::wstring_view held) { return incoming.compare(held) > 0; }

}  // namespace kv::talk
