/*
 * Builds the cache keys and their prefixes from numbers, and reads slice keys back into their
 * fields. The builders go through one bounded formatter, and ParseSliceKey walks the text with two
 * small readers that advance a shared pointer. PageSliceKey and ParseSliceKey must keep the same
 * order of fields, or cached slices are read back wrongly.
 */
#include "book/render/RenderKeys.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cwchar>

namespace {

std::wstring format(const wchar_t* fmt, ...) {
  // The longest key here has nine numbers of at most 11 characters plus dashes, which fits. Text
  // that did not fit would make vswprintf answer a negative number and the key come out empty.
  wchar_t buf[160];
  va_list ap;
  va_start(ap, fmt);
  int n = vswprintf(buf, sizeof(buf) / sizeof(buf[0]), fmt, ap);
  va_end(ap);
  return n < 0 ? std::wstring() : std::wstring(buf, (size_t)n);
}

// Reads a decimal number (with an optional minus) at *p and moves past it.
bool readInt(const wchar_t*& p, int* out) {
  // A dash is both separator and sign: in "B-000003--1-" readDash takes the first one before the
  // revision and this takes the second, giving -1.
  bool neg = false;
  if (*p == L'-') {
    neg = true;
    ++p;
  }
  if (*p < L'0' || *p > L'9') return false;
  long long v = 0;
  while (*p >= L'0' && *p <= L'9') {
    v = v * 10 + (*p++ - L'0');
    // Checked after each digit, so v itself cannot overflow however long the run of digits is.
    if (v > 2147483647LL) return false;
  }
  *out = (int)(neg ? -v : v);
  return true;
}

bool readDash(const wchar_t*& p) {
  if (*p != L'-') return false;
  ++p;
  return true;
}

}  // namespace

int ZoomNumber(double resolution) {
  if (!(resolution > 0)) return 0;  // also NaN
  // The resolution is a float made from a whole zoom: 261.36f (363 % at 72 dpi) is a little
  // below 261.36 and must still read 26136. A float is off by less than 1e-7 of its value.
  double number = std::floor(resolution * 100.0 * (1.0 + 1e-6));
  // The cap comes before the cast, because converting a double beyond int's range is undefined.
  return number > 6400000.0 ? 6400000 : (int)number;
}

float ZoomResolution(int zoom, int deviceResolution) {
  return (float)zoom * (float)deviceResolution / 100.0f;
}

std::wstring PageImageKey(int page, int revision, int zoomNumber, bool withWriter) {
  // Page 3 at revision 2 and zoom number 14400 gives "000003-2-14400", followed by "-A" with a
  // writer.
  return format(L"%06d-%d-%04d%ls", page, revision, zoomNumber, withWriter ? L"-A" : L"");
}

std::wstring PageSliceKey(int page, int revision, int zoomNumber, int rotation, const RenderRect& s,
                          bool withWriter) {
  return format(L"B-%06d-%d-%04d-%d-%d-%d-%d-%d%ls", page, revision, zoomNumber, rotation, s.left, s.top,
                s.right, s.bottom, withWriter ? L"-A" : L"");
}

std::wstring AnnotLayerKey(int page, int annotNum, int zoomNumber, bool ignoreNoZoom, bool background,
                           const RenderRect* r) {
  RenderRect none;
  if (!r) r = &none;
  return format(L"A-%06d-%d-%d-%d-%d-%d-%d-%d-%d", page, annotNum, zoomNumber, ignoreNoZoom ? 1 : 0,
                background ? 1 : 0, r->left, r->top, r->right, r->bottom);
}

std::wstring XObjectImageKey(int objNum, int width, int height) {
  return format(L"I-%d-%d-%d-%d", objNum, width, height, 32);
}

std::wstring ThumbnailKey(int page) { return format(L"%06d", page); }

std::wstring PageZoomPrefix(int page, int revision) { return format(L"%06d-%d-", page, revision); }

std::wstring PageImagePrefix(int page) { return format(L"%06d-", page); }

std::wstring PageSlicePrefix(int page) { return format(L"B-%06d-", page); }

std::wstring AnnotLayerPrefix(int page, int annotNum) {
  if (page <= 0) return L"A-";
  if (annotNum <= 0) return format(L"A-%06d-", page);
  return format(L"A-%06d-%d-", page, annotNum);
}

bool ParseSliceKey(const std::wstring& key, SliceKeyFields* out) {
  const wchar_t* p = key.c_str();
  if (p[0] != L'B' || p[1] != L'-') return false;
  p += 2;
  SliceKeyFields f;
  // The chain stops at the first field that does not read, and *out is written only once the whole
  // key has been accepted.
  if (!readInt(p, &f.page) || !readDash(p) || !readInt(p, &f.revision) || !readDash(p) ||
      !readInt(p, &f.zoomNumber) || !readDash(p) || !readInt(p, &f.rotation) || !readDash(p) ||
      !readInt(p, &f.slice.left) || !readDash(p) || !readInt(p, &f.slice.top) || !readDash(p) ||
      !readInt(p, &f.slice.right) || !readDash(p) || !readInt(p, &f.slice.bottom))
    return false;
  // After the last number only the end or the writer's mark may follow; any other tail makes it no
  // slice key.
  if (*p != 0 && wcscmp(p, L"-A") != 0) return false;
  *out = f;
  return true;
}
