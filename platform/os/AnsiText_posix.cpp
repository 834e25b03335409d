/*
 * Plain ASCII conversion in which the two directions differ: encoding fails at the first other
 * character, decoding replaces each other byte.
 */
#include "platform/os/AnsiText.h"

bool osWideToAnsiExact(std::wstring_view text, std::string& out) {
  out.clear();
  for (wchar_t c : text) {
    if (c < 0 || c > 0x7F) return false;
    out += static_cast<char>(c);
  }
  return true;
}

std::wstring osAnsiToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'\xFFFD';
  return out;
}
