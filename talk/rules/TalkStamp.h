// Talk time stamps: the local time of a talk's last change as 17 digits (year, month, day,
// hour, minute, second, millisecond), and the comparison by which a merge decides which copy
// of a talk is newer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace kv::talk {

// "%4d%02d%02d%02d%02d%02d%03d" of a broken-down local time and its milliseconds.
std::wstring FormatTalkStamp(const struct tm& local, int millisecond);

// The stamp of a moment given in milliseconds since 1970 (UTC), in the local zone with the
// rules in force then; "" when the system cannot convert it.
std::wstring TalkStampAt(int64_t milliseconds);

// The stamp of now.
std::wstring CurrentTalkStamp();

// Whether a stamp read is newer than the held one. Stamps compare as texts, exactly, unit by
// unit, so an equal stamp is not newer and a missing stamp never replaces anything.
bool IsNewerStamp(std::wstring_view incoming, std::wstring_view held);

}  // namespace kv::talk
