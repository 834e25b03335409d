/*
 * Converts between UTF-16 and UTF-8 by calling the system twice, once to measure and once to fill
 * a buffer of that size. Empty input or a failed measurement gives an empty text.
 */
#include "media/MediaText.h"

#include <windows.h>

std::string MediaUtf8(const CString& text) {
  int length = text.GetLength();
  if (length == 0) return std::string();
  int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], bytes, nullptr, nullptr);
  return out;
}

CString MediaTextOfUtf8(const char* text, size_t length) {
  // The system call takes the length as an int, so a larger one is refused before the cast.
  if (!text || length == 0 || length > 0x7FFFFFFF) return CString();
  int units = ::MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0);
  if (units <= 0) return CString();
  CString out;
  LPWSTR buffer = out.GetBuffer(units);
  ::MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), buffer, units);
  out.ReleaseBuffer(units);
  return out;
}
