/*
 * Turns one Unicode value into the bytes of an output encoding, by a binary search in a range
 * table or by a call, as the constructor chose. The table is only pointed to and must outlive the
 * map. The free functions at the end have the signature of MapFunc.
 */
#include "engine/content/cmap/UnicodeMap.h"

#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Utf8.h"

UnicodeMap::UnicodeMap(const char* name, const UnicodeMapRange* ranges, int rangeCount)
    : name(new ByteString(name)),
      kind(rangeKind),
      ranges(ranges),
      func(nullptr),
      rangeCount(rangeCount),
      refCount(1) {}

UnicodeMap::UnicodeMap(const char* name, MapFunc func)
    : name(new ByteString(name)),
      kind(functionKind),
      ranges(nullptr),
      func(func),
      rangeCount(0),
      refCount(1) {}

UnicodeMap::~UnicodeMap() { delete name; }

void UnicodeMap::addRef() { refCount.fetch_add(1, std::memory_order_relaxed); }

void UnicodeMap::release() {
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

int UnicodeMap::mapUnicode(unsigned u, char* out) const {
  if (kind == functionKind) {
    return func(u, out, maxBytes);
  }
  // The search needs a first range that starts at or below u; lo then keeps that property at every
  // step.
  if (rangeCount <= 0 || u < ranges[0].first) {
    return 0;
  }
  int lo = 0;
  int hi = rangeCount;
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (u >= ranges[mid].first) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const UnicodeMapRange& r = ranges[lo];
  // Ranges may leave gaps, so u can lie past the end of the range found.
  if (u > r.last || r.byteCount > (unsigned)maxBytes) {
    return 0;
  }
  // With first 0x100, firstCode 0x8140 and two bytes, u 0x105 gives 0x8145, filled from the back
  // as 0x45, then 0x81.
  unsigned code = u - r.first + r.firstCode;
  int n = (int)r.byteCount;
  for (int i = n - 1; i >= 0; --i) {
    out[i] = (char)(code & 0xFF);
    code >>= 8;
  }
  return n;
}

int mapUnicodeToUTF8(unsigned u, char* out, int size) {
  char bytes[utf8MaxBytes];
  int n = encodeUtf8(u, bytes);
  if (n > size) return 0;
  memcpy(out, bytes, (size_t)n);
  return n;
}

int mapUnicodeToUCS2(unsigned u, char* out, int size) {
  if (u > 0xFFFF || size < 2) {
    return 0;
  }
  out[0] = (char)(u >> 8);
  out[1] = (char)(u & 0xFF);
  return 2;
}

int mapUnicodeToUCS2LE(unsigned u, char* out, int size) {
  if (u > 0xFFFF || size < 2) {
    return 0;
  }
  out[0] = (char)(u & 0xFF);
  out[1] = (char)(u >> 8);
  return 2;
}
