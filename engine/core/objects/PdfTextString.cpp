/*
 * Converts between PDF text strings and wide text in both directions, and compares or searches the
 * two unit by unit without building a converted copy. Reading goes through PdfTextIterator, which
 * hides the byte order. Writing picks PDFDocEncoding, UTF-16 or a resident map; when no usable
 * name is given, UTF-16 is the fallback for text that single bytes cannot carry.
 */
#include "engine/core/objects/PdfTextString.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/objects/PdfTextIterator.h"
#include "engine/core/base/WideString.h"

int pdfTextToWide(const ByteString* text, wchar_t* buffer, int capacity) {
  if (!text) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
  }
  PdfTextIterator it(text);
  int units = it.getLength();
  int count = 0;
  auto store = [&](unsigned u) {
    if (buffer && count < capacity) buffer[count] = (wchar_t)u;
    // Counts even when nothing is stored, so the result is the size needed and can exceed
    // capacity.
    ++count;
  };
  for (int i = 0; i < units; ++i) {
    unsigned u = it.charAt(i);
    if (u == '\r') {
      // The LF is skipped here, so a CR LF pair yields one unit: "a\r\nb" has 4 bytes and gives 3.
      if (i + 1 < units && it.charAt(i + 1) == '\n') ++i;
      store('\n');
    } else {
      store(it.mark ? u : pdfDocEncodingToUnicode((unsigned char)u));
    }
  }
  if (buffer && count < capacity) buffer[count] = 0;
  return count;
}

wchar_t* pdfTextToNewWide(const ByteString* text) {
  // The first pass only counts; the second gets n + 1 places, so the NUL fits too.
  int n = pdfTextToWide(text, nullptr, 0);
  wchar_t* out = new wchar_t[(size_t)n + 1];
  pdfTextToWide(text, out, n + 1);
  out[n] = 0;
  return out;
}

wchar_t* pdfTextToNewWideTaking(ByteString* text) {
  wchar_t* out = pdfTextToNewWide(text);
  delete text;
  return out;
}

ResidentTextEncoder residentTextEncoder = nullptr;

namespace {
// The byte-order mark that lets a reader tell the encoding; the 8-bit encodings have none and
// read back (largely) as PDFDocEncoding.
const char* markOf(const char* encoding, int* length) {
  static const struct {
    const char* name;
    const char* mark;
    int length;
  } marks[] = {{"UCS-2", "\xFE\xFF", 2}, {"UCS-2LE", "\xFF\xFE", 2}, {"UTF-8", "\xEF\xBB\xBF", 3}};
  for (const auto& m : marks) {
    if (strcmp(encoding, m.name) == 0) {
      *length = m.length;
      return m.mark;
    }
  }
  *length = 0;
  return "";
}
}  // namespace

ByteString* makePdfTextString(const wchar_t* text, const char* encoding) {
  ByteString* out = new ByteString();
  if (!text || !*text) return out;
  bool pdfDoc;
  if (encoding && strcmp(encoding, "PDFDOC") == 0) {
    pdfDoc = true;
  } else if (encoding && strcmp(encoding, "UCS-2") == 0) {
    pdfDoc = false;
  } else if (encoding && residentTextEncoder) {
    // Collected apart from out because the mark has to come first, and whether the name is known
    // shows only after the call.
    ByteString bytes;
    if (residentTextEncoder(encoding, text, &bytes)) {
      int n;
      const char* mark = markOf(encoding, &n);
      out->append(mark, n);
      out->append(&bytes);
      return out;
    }
    delete out;
    // A null encoding skips the encoder branch, so this goes one level deep and ends in the
    // automatic choice.
    return makePdfTextString(text, nullptr);
  } else {
    pdfDoc = true;
    for (const wchar_t* p = text; *p && pdfDoc; ++p) pdfDoc = unicodeToPdfDocEncoding((unsigned)*p) != 0;
    // A single-byte text that starts with the bytes of a byte-order mark would read back as
    // UTF-16: such texts go out as UTF-16 too.
    if (pdfDoc && text[1] && ((text[0] == 0xFE && text[1] == 0xFF) || (text[0] == 0xFF && text[1] == 0xFE)))
      pdfDoc = false;
  }
  if (pdfDoc) {
    char b;
    for (const wchar_t* p = text; *p; ++p)
      if (mapUnicodeToPdfDoc((unsigned)*p, &b, 1)) out->append(b);
    return out;
  }
  delete out;
  return new ByteString(text);
}

int comparePdfTextWithWide(const wchar_t* wide, const ByteString* text) {
  PdfTextIterator it(text);
  int n = it.getLength();
  for (int i = 0;; ++i) {
    bool wideEnded = !wide || wide[i] == 0;
    bool textEnded = i >= n;
    if (wideEnded && textEnded) return 0;
    if (wideEnded) return -1;
    if (textEnded) return 1;
    // Cut to 16 bits so that a wider or signed wchar_t compares as one UTF-16 unit.
    unsigned w = (unsigned)wide[i] & 0xFFFF, c = it.charAt(i);
    if (w != c) return w < c ? -1 : 1;
  }
}

int findWideInPdfText(const ByteString* text, const wchar_t* wide) {
  PdfTextIterator it(text);
  int n = it.getLength();
  int m = wideStrLen(wide);
  // An empty text never matches, not even an empty wide, which is found at 0 in other texts.
  if (n == 0) return -1;
  // A wide longer than the text fails this test at once, and the bound keeps start + j below n.
  for (int start = 0; start + m <= n; ++start) {
    int j = 0;
    while (j < m && ((unsigned)wide[j] & 0xFFFF) == it.charAt(start + j)) ++j;
    if (j == m) return start;
  }
  return -1;
}
