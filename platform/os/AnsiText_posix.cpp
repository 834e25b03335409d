#include "platform/os/AnsiText.h"

bool osWideToAnsiExact(std::wstring_view text, std::string& out) {
  out.clear();
  for (wchar_t c : text) {
    if (c < 0 || c > 0x7F) return false;
    out += static_cast<char>(c);
  }
  return true;
}
