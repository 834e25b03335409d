/*
 * Converts between UTF-16 and ANSI bytes with paired calls, one to measure and one to fill; the
 * encoding direction also converts its result back and accepts only text that returns identical.
 */
#include "platform/os/AnsiText.h"

#include <windows.h>

bool osWideToAnsiExact(std::wstring_view text, std::string& out) {
  out.clear();
  // Empty text is exact, but the API treats a length of zero as an error.
  if (text.empty()) return true;
  // Keeps the length well within the int that the API takes.
  if (text.size() > 0x7FFFFFF) return false;
  const int wideLength = static_cast<int>(text.size());
  BOOL usedDefault = FALSE;
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wideLength, nullptr, 0,
                                      nullptr, &usedDefault);
  if (n <= 0 || usedDefault) return false;
  out.resize(static_cast<size_t>(n));
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wideLength, out.data(), n, nullptr,
                        &usedDefault);
  if (usedDefault) return false;
  // The way back must give the same text, or two names would meet in one byte string.
  const int back = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out.data(), n, nullptr, 0);
  std::wstring check(static_cast<size_t>(back > 0 ? back : 0), L'\0');
  if (back <= 0 ||
      ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out.data(), n, check.data(), back) != back)
    return false;
  return check == text;
}

std::wstring osAnsiToWide(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFF) return std::wstring();
  const int length = static_cast<int>(bytes.size());
  // Without MB_ERR_INVALID_CHARS an invalid byte does not fail the call, unlike in the check
  // above.
  const int n = ::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), length, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), length, out.data(), n);
  return out;
}
