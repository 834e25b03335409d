/*
 * Builds wide strings from PDF text, GUID fields, and an author with a time. The engine's
 * converter does the decoding, and the date rules supply the caption's time part. Null text and an
 * all-zero GUID both give an empty string.
 */
#include "annotations/AnnotTexts.h"

#include <cwchar>
#include <vector>

#include "annotations/AnnotDates.h"
#include "engine/core/objects/PdfTextString.h"

namespace kv::annot {

std::wstring PdfTextToWide(const ByteString* text) {
  if (!text) return std::wstring();
  // Measures first, without a buffer; the second call fills one with room for the terminator.
  const int n = pdfTextToWide(text, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<wchar_t> buffer((size_t)n + 1);
  pdfTextToWide(text, buffer.data(), n + 1);
  buffer[(size_t)n] = 0;
  // A decoded U+0000 ends the text, as the application's NUL-terminated strings do.
  return std::wstring(buffer.data());
}

std::wstring FormatAnnotId(uint32_t data1, uint16_t data2, uint16_t data3, const uint8_t data4[8]) {
  bool zero = data1 == 0 && data2 == 0 && data3 == 0;
  for (int i = 0; i < 8 && zero; ++i) zero = data4[i] == 0;
  if (zero) return std::wstring();
  // Holds the 8 + 4 + 4 + 16 = 32 digits and the terminator; zero padding keeps the length fixed.
  wchar_t text[40];
  swprintf(text, sizeof text / sizeof text[0], L"%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
           (unsigned long)data1, (unsigned)data2, (unsigned)data3, data4[0], data4[1], data4[2], data4[3],
           data4[4], data4[5], data4[6], data4[7]);
  return text;
}

std::wstring CaptionText(const std::wstring& author, int64_t modified) {
  return L"[" + author + L"]" + CaptionTimeText(modified);
}

}  // namespace kv::annot
