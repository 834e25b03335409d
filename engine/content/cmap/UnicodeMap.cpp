#include "engine/content/cmap/UnicodeMap.h"

#include "engine/core/base/ByteString.h"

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

UnicodeMap::~UnicodeMap() {
  delete name;
}

void UnicodeMap::addRef() {
  refCount.fetch_add(1, std::memory_order_relaxed);
}

void UnicodeMap::release() {
  if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

int UnicodeMap::mapUnicode(unsigned u, char* out) const {
  if (kind == functionKind) {
    return func(u, out, maxBytes);
  }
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
  if (u > r.last || r.byteCount > (unsigned)maxBytes) {
    return 0;
  }
  unsigned code = u - r.first + r.firstCode;
  int n = (int)r.byteCount;
  for (int i = n - 1; i >= 0; --i) {
    out[i] = (char)(code & 0xFF);
    code >>= 8;
  }
  return n;
}

int mapUnicodeToUTF8(unsigned u, char* out, int size) {
  if (u <= 0x7F) {
    if (size < 1) {
      return 0;
    }
    out[0] = (char)u;
    return 1;
  }
  if (u <= 0x7FF) {
    if (size < 2) {
      return 0;
    }
    out[0] = (char)(0xC0 | (u >> 6));
    out[1] = (char)(0x80 | (u & 0x3F));
    return 2;
  }
  if (u <= 0xFFFF) {
    if (size < 3) {
      return 0;
    }
    out[0] = (char)(0xE0 | (u >> 12));
    out[1] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[2] = (char)(0x80 | (u & 0x3F));
    return 3;
  }
  if (u <= 0x10FFFF) {
    if (size < 4) {
      return 0;
    }
    out[0] = (char)(0xF0 | (u >> 18));
    out[1] = (char)(0x80 | ((u >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((u >> 6) & 0x3F));
    out[3] = (char)(0x80 | (u & 0x3F));
    return 4;
  }
  return 0;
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
