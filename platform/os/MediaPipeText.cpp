/*
 * Builds the pipe names and command line for the media server and interprets its replies without
 * doing any I/O. ReplyReader gathers a reply piece by piece until its NUL, and ReplyNumber turns
 * such text into a number.
 */
#include "platform/os/MediaPipeText.h"

#include <climits>
#include <cstring>

namespace kv::os {

std::wstring ServerShortPipeName(uint32_t processId) {
  static const wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring hex;
  do {
    // The lowest digit comes first, so each goes in front: 0x1a2 grows as 2, a2, 1a2. Id 0 still
    // gives one digit.
    hex.insert(hex.begin(), kDigits[processId & 0xF]);
    processId >>= 4;
  } while (processId != 0);
  return L"_tavroplayer_" + hex + L"_";
}

std::wstring ServerFullPipeName(const std::wstring& shortName) {
  std::wstring name = L"\\\\.\\pipe\\" + shortName;
  if (name.size() > kMaxPipeNameUnits) name.resize(kMaxPipeNameUnits);
  return name;
}

std::wstring ServerCommandLine(const std::wstring& serverPath, const std::wstring& shortName) {
  return L"\"" + serverPath + L"\" -pipe " + shortName;
}

long ReplyNumber(std::string_view reply) {
  size_t i = 0;
  // wcstol's blanks: space and the control characters \t \n \v \f \r.
  while (i < reply.size() && (reply[i] == ' ' || (reply[i] >= '\t' && reply[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < reply.size() && (reply[i] == '+' || reply[i] == '-')) negative = reply[i++] == '-';
  long long value = 0;
  bool digits = false;
  for (; i < reply.size() && reply[i] >= '0' && reply[i] <= '9'; ++i) {
    digits = true;
    // Growth stops once the value is past the 32-bit range, so it cannot overflow: 99999999999
    // stops at 9999999999 and is then clamped to 2147483647.
    if (value <= 0x80000000LL) value = value * 10 + (reply[i] - '0');
  }
  if (!digits) return 0;
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<long>(value);
}

size_t ReplyReader::Feed(const char* bytes, size_t count) {
  if (complete_ || overrun_) return 0;
  const void* nul = std::memchr(bytes, 0, count);
  size_t used = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) + 1 : count;
  size_t textBytes = nul ? used - 1 : used;
  // The text never exceeds 1023 bytes, so this cannot wrap. A reply of 1500 bytes keeps 1023 and
  // is marked cut, while seen_ counts them all.
  size_t room = kReplyBufferBytes - 1 - text_.size();
  if (textBytes > room) cut_ = true;
  text_.append(bytes, textBytes < room ? textBytes : room);
  seen_ += used;
  if (nul) {
    complete_ = true;
  } else if (seen_ > kMaxReplyDrainBytes) {
    overrun_ = true;
  }
  return used;
}

}  // namespace kv::os
