/*
 * Pulls the font name, encoding and font matrix out of the readable header of a Type 1 program.
 * The getters share one lazy pass: the first call to one of them runs parse, which joins binary
 * segments if the data starts with a segment marker and then walks the text line by line. An
 * encoding array is handed to readEncodingLines, which consumes its lines and moves the shared
 * position on, so parse resumes behind it. What the header does not give stays at the
 * constructor's values: a null name, a null encoding and a matrix that scales by 0.001.
 */
#include "engine/content/fontfile/FontFileType1.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "engine/core/base/Memory.h"

namespace {
// Limits the lines that parse reads itself; lines consumed by readEncodingLines count against
// maxEncodingLines instead.
const int maxHeaderLines = 100;
const int maxEncodingLines = 300;
const int lineWindow = 255;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool startsWith(const char* line, int n, const char* prefix) {
  int k = (int)strlen(prefix);
  return n >= k && memcmp(line, prefix, (size_t)k) == 0;
}

// A "dup code /name put" entry; codes are decimal or octal after "8#". Returns the
// position after the entry, or -1 when the text there is no entry.
int parseEntry(const char* s, int n, int p, int* code, const char** nameStart, int* nameLength) {
  while (p < n && isBlank(s[p])) ++p;
  if (p + 3 > n || memcmp(s + p, "dup", 3) != 0) return -1;
  p += 3;
  if (p >= n || !isBlank(s[p])) return -1;
  while (p < n && isBlank(s[p])) ++p;
  int base = 10;
  if (p + 2 <= n && s[p] == '8' && s[p + 1] == '#') {
    base = 8;
    p += 2;
  }
  int value = 0;
  int digits = 0;
  // The digit test follows the base, so an 8 or 9 ends an octal code. For "8#101" the value goes
  // 1, 8, 65.
  while (p < n && s[p] >= '0' && s[p] < '0' + base) {
    value = value * base + (s[p] - '0');
    // The cap keeps a long run of digits from overflowing int. A capped code is still above 255,
    // so readEncodingLines drops it.
    if (value > 0xFFFF) value = 0xFFFF;
    ++p;
    ++digits;
  }
  if (digits == 0 || p >= n || !isBlank(s[p])) return -1;
  while (p < n && isBlank(s[p])) ++p;
  if (p >= n || s[p] != '/') return -1;
  int start = ++p;
  while (p < n && !isBlank(s[p]) && s[p] != '/') ++p;
  if (p == start) return -1;
  int end = p;
  while (p < n && isBlank(s[p])) ++p;
  if (p + 3 > n || memcmp(s + p, "put", 3) != 0) return -1;
  p += 3;
  *code = value;
  *nameStart = s + start;
  *nameLength = end - start;
  return p;
}

// The next line (ended by CR, LF or CR LF) from *position; moves past its end.
void nextLine(const char* text, int length, int* position, int* start, int* n) {
  int p = *position;
  *start = p;
  while (p < length && text[p] != '\r' && text[p] != '\n') ++p;
  *n = p - *start;
  // At the end of the text there is no line end to skip, and the position stays at length, which
  // ends the callers' loops.
  if (p < length) {
    if (text[p] == '\r' && p + 1 < length && text[p + 1] == '\n') ++p;
    ++p;
  }
  *position = p;
}
}  // namespace

FontFileType1::FontFileType1(const unsigned char* bytes, int length)
    : FontFileBase(bytes, length, false),
      name(nullptr),
      ownEncoding(nullptr),
      encoding(nullptr),
      fontMatrix{0.001, 0, 0, 0.001, 0, 0},
      parsed(0) {}

FontFileType1::~FontFileType1() {
  free(name);
  // Only ownEncoding is freed: encoding may point at the static standardEncoding table.
  if (ownEncoding) {
    for (int i = 0; i < 256; ++i) free(ownEncoding[i]);
    free(ownEncoding);
  }
}

FontFileType1* FontFileType1::make(const unsigned char* bytes, int length) {
  return new FontFileType1(bytes, length);
}

const char* FontFileType1::getName() {
  if (!parsed) parse();
  return name;
}

const char* const* FontFileType1::getEncoding() {
  if (!parsed) parse();
  return encoding;
}

const double* FontFileType1::getFontMatrix() {
  if (!parsed) parse();
  return fontMatrix;
}

void FontFileType1::joinSegments() {
  // Segments of {0x80, type 1 or 2, little-endian length, data}, joined in order.
  long long total = 0;
  int p = 0;
  // Stops at the first header that is not type 1 or 2, such as the end marker of type 3, or at a
  // segment that fails the region check. What was counted up to there is still joined.
  while (p + 6 <= length && data[p] == 0x80 && (data[p + 1] == 1 || data[p + 1] == 2)) {
    unsigned n = (unsigned)data[p + 2] | ((unsigned)data[p + 3] << 8) | ((unsigned)data[p + 4] << 16) |
                 ((unsigned)data[p + 5] << 24);
    if (!checkRegion(p + 6, n > 0x7FFFFFFF ? -1 : (int)n)) break;
    total += n;
    p += 6 + (int)n;
  }
  unsigned char* joined = (unsigned char*)memAlloc((int)total + 1);
  int out = 0;
  p = 0;
  // The second pass repeats the steps of the first without checks: it ends when the counted total
  // is copied, so it visits no segment that the first pass did not accept.
  while (out < total) {
    int n = (int)((unsigned)data[p + 2] | ((unsigned)data[p + 3] << 8) | ((unsigned)data[p + 4] << 16) |
                  ((unsigned)data[p + 5] << 24));
    memcpy(joined + out, data + p + 6, (size_t)n);
    out += n;
    p += 6 + n;
  }
  takeBuffer(joined, (int)total);
}

void FontFileType1::readEncodingLines(int* position) {
  ownEncoding = (char**)memAllocArray(256, sizeof(char*));
  memset(ownEncoding, 0, 256 * sizeof(char*));
  // Set before an entry is read, so an array without entries still counts as the font's encoding
  // and parse looks for no other.
  encoding = ownEncoding;
  const char* text = (const char*)data;
  int p = *position;
  for (int lineCount = 0; lineCount < maxEncodingLines && p < length; ++lineCount) {
    int start, n;
    nextLine(text, length, &p, &start, &n);
    // Only the matching is cut to the window; the position has already moved past the whole line.
    if (n > lineWindow) n = lineWindow;
    const char* line = text + start;

    int q = 0;
    while (q < n && isBlank(line[q])) ++q;
    if (q + 3 <= n && memcmp(line + q, "dup", 3) == 0) {
      int code;
      const char* nameStart;
      int nameLength;
      int at = 0;
      // One line may hold several entries, as in "dup 65 /A put dup 66 /B put"; each call
      // continues where the last one ended, and -1 ends the line.
      while ((at = parseEntry(line, n, at, &code, &nameStart, &nameLength)) >= 0) {
        if (code >= 0 && code <= 255) {
          // A code given twice keeps its last name, so the earlier one is freed first.
          free(ownEncoding[code]);
          ownEncoding[code] = (char*)memAlloc(nameLength + 1);
          memcpy(ownEncoding[code], nameStart, (size_t)nameLength);
          ownEncoding[code][nameLength] = '\0';
        }
      }
      continue;
    }
    // A line whose second word is "def" ends the encoding.
    while (q < n && !isBlank(line[q])) ++q;
    while (q < n && isBlank(line[q])) ++q;
    // "readonly def" ends the array, while "0 1 255 {1 index exch /.notdef put} for" has "1" as
    // its second word and is passed over.
    if (q + 3 <= n && memcmp(line + q, "def", 3) == 0 && (q + 3 == n || isBlank(line[q + 3]))) break;
  }
  *position = p;
}

void FontFileType1::parse() {
  // Set first, so a program that lacks a name or encoding is not scanned again on each getter
  // call.
  parsed = 1;
  // Joining replaces the data and length read below, so it has to come before a text pointer is
  // taken.
  if (length > 0 && data[0] == 0x80) joinSegments();
  const char* text = (const char*)data;
  bool haveMatrix = false;
  int p = 0;
  for (int lineCount = 0; lineCount < maxHeaderLines && p < length; ++lineCount) {
    if (name && encoding) break;
    int start, n;
    nextLine(text, length, &p, &start, &n);
    const char* line = text + start;
    int window = n > lineWindow ? lineWindow : n;

    if (!name && startsWith(line, n, "/FontName")) {
      // Starts behind the 9 characters of "/FontName" and looks for the slash of the value:
      // "/FontName /Foo-Bold def" gives "Foo-Bold".
      int q = 9;
      while (q < window && line[q] != '/') ++q;
      if (q < window) {
        int s = ++q;
        while (q < window && line[q] != ' ' && line[q] != '\t' && line[q] != '\r' && line[q] != '\n') ++q;
        name = (char*)memAlloc(q - s + 1);
        memcpy(name, line + s, (size_t)(q - s));
        name[q - s] = '\0';
      }
    } else if (!encoding && startsWith(line, n, "/Encoding StandardEncoding def")) {
      encoding = standardEncoding;
    } else if (!encoding && startsWith(line, n, "/Encoding 256 array")) {
      readEncodingLines(&p);
    } else if (!haveMatrix && startsWith(line, n, "/FontMatrix")) {
      haveMatrix = true;
      const char* open = (const char*)memchr(line, '[', (size_t)window);
      if (open) {
        const char* close = (const char*)memchr(open, ']', (size_t)(line + window - open));
        const char* end = close ? close : line + window;
        char numbers[lineWindow + 1];
        // The bracket takes at least one of the 255 window characters, so k is at most 254 and the
        // terminator fits. The copy is needed because strtod wants terminated text.
        int k = (int)(end - open - 1);
        memcpy(numbers, open + 1, (size_t)k);
        numbers[k] = '\0';
        char* cursor = numbers;
        for (int i = 0; i < 6; ++i) {
          char* next;
          double v = strtod(cursor, &next);
          // No number could be read: this entry and those after it keep their defaults.
          if (next == cursor) break;
          fontMatrix[i] = v;
          cursor = next;
        }
      }
    }
  }
}
