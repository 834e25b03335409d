// Text in the encoding of a Unicode map: wide text, and PDF text strings.
#include "engine/content/cmap/UnicodeMap.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDocEncoding.h"

namespace {
// A character without a code adds nothing to out, not even a substitute.
void appendCode(const UnicodeMap* map, unsigned u, ByteString* out) {
  char bytes[UnicodeMap::maxBytes];
  int n = map->mapUnicode(u, bytes);
  if (n > 0) out->append(bytes, n);
}
}  // namespace

ByteString* unicodeToEncoding(const UnicodeMap* map, const wchar_t* units, int count, ByteString* target) {
  ByteString* out = target ? target : new ByteString();
  // Where wchar_t is wider than 16 bits, the mask keeps the low 16. Each unit is mapped on its
  // own.
  for (int i = 0; i < count; ++i) appendCode(map, (unsigned)units[i] & 0xFFFF, out);
  return out;
}

ByteString* pdfTextToEncoding(const UnicodeMap* map, const ByteString* text, ByteString* target) {
  ByteString* out = target ? target : new ByteString();
  const unsigned char* b = (const unsigned char*)text->data;
  int n = text->length;
  // The length test comes first, so strings shorter than a mark are not read past their end and go
  // through PDFDocEncoding.
  bool bigEndian = n >= 2 && b[0] == 0xFE && b[1] == 0xFF;
  bool littleEndian = n >= 2 && b[0] == 0xFF && b[1] == 0xFE;
  if (bigEndian || littleEndian) {
    // A trailing odd byte is no unit.
    for (int i = 2; i + 1 < n; i += 2) {
      // FE FF 00 41 and FF FE 41 00 both give u 0x41.
      unsigned u = bigEndian ? ((unsigned)b[i] << 8) | b[i + 1] : ((unsigned)b[i + 1] << 8) | b[i];
      appendCode(map, u, out);
    }
  } else {
    for (int i = 0; i < n; ++i) appendCode(map, pdfDocEncodingToUnicode(b[i]), out);
  }
  return out;
}
