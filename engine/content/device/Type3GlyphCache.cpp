/*
 * Keeps rendered Type 3 glyphs in small sets of slots and manages the array of such caches a
 * device holds. A device finds a cache by font and matrix or adds one in front, then asks lookup
 * for a glyph and, on a miss, store for a slot to draw into. Slot ages choose what is replaced,
 * while openGlyphs and listed together decide when a cache is deleted.
 */
#include "engine/content/device/Type3GlyphCache.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/Memory.h"

Type3GlyphCache::Type3GlyphCache(PdfRef fontRefA, const double* m, int x, int y, int w, int h, bool boxValidA,
                                 bool antialiasedA)
    : fontRef(fontRefA),
      glyphX(x),
      glyphY(y),
      glyphW(w),
      glyphH(h),
      boxValid(boxValidA),
      antialiased(antialiasedA),
      sets(setCount),
      ways(wayCount),
      openGlyphs(0),
      listed(true) {
  memcpy(matrix, m, sizeof matrix);
  // The product is taken in 64 bits so that large sides cannot overflow; 400 x 300 is 120000
  // pixels and falls back.
  if (w <= 0 || h <= 0 || (long long)w * h > maxBoxPixels) {
    glyphW = glyphH = 100;
    boxValid = false;
  }
  tags = (Type3GlyphTag*)memAllocArray(sets * ways, sizeof(Type3GlyphTag));
  // Zeroing makes each data pointer null, so store and the destructor can free slots that were
  // never used.
  memset(tags, 0, sizeof(Type3GlyphTag) * sets * ways);
  // Each set starts with the ages 0 to 7 once each; store relies on finding exactly one slot of
  // age 7.
  for (int i = 0; i < sets * ways; ++i) tags[i].age = (unsigned short)(i % ways);
}

Type3GlyphCache::~Type3GlyphCache() {
  for (int i = 0; i < sets * ways; ++i) free(tags[i].data);
  free(tags);
}

void Type3GlyphCache::deviceBox(const double* c, double x0, double y0, double x1, double y1, double* xMin,
                                double* yMin, double* xMax, double* yMax) {
  // All four corners are needed, since rotation or skew can make any of them the extreme.
  const double xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y0, y1};
  for (int i = 0; i < 4; ++i) {
    double x = c[0] * xs[i] + c[2] * ys[i] + c[4];
    double y = c[1] * xs[i] + c[3] * ys[i] + c[5];
    if (i == 0 || x < *xMin) *xMin = x;
    if (i == 0 || x > *xMax) *xMax = x;
    if (i == 0 || y < *yMin) *yMin = y;
    if (i == 0 || y > *yMax) *yMax = y;
  }
}

bool Type3GlyphCache::fontDeviceBox(const double* c, const double* b, double* xMin, double* yMin,
                                    double* xMax, double* yMax) {
  // With the origin at (100, 200), a zero box yields x 95 to 125 and y 170 to 215.
  bool valid = !(b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 0);
  if (valid) {
    deviceBox(c, b[0], b[1], b[2], b[3], xMin, yMin, xMax, yMax);
  } else {
    *xMin = c[4] - 5;
    *xMax = c[4] + 25;
    *yMin = c[5] - 30;
    *yMax = c[5] + 15;
  }
  return valid;
}

bool Type3GlyphCache::matches(PdfRef ref, const double* m) const {
  return ref.num == fontRef.num && ref.gen == fontRef.gen && m[0] == matrix[0] && m[1] == matrix[1] &&
         m[2] == matrix[2] && m[3] == matrix[3];
}

int Type3GlyphCache::find(Type3GlyphCache* const* caches, int count, PdfRef ref, const double* m) {
  for (int i = 0; i < count; ++i) {
    if (caches[i]->matches(ref, m)) return i;
  }
  return -1;
}

void Type3GlyphCache::moveToFront(Type3GlyphCache** caches, int index) {
  Type3GlyphCache* cache = caches[index];
  for (int i = index; i > 0; --i) caches[i] = caches[i - 1];
  caches[0] = cache;
}

void Type3GlyphCache::addInFront(Type3GlyphCache** caches, int* count, int capacity, Type3GlyphCache* cache) {
  // Dropping the last entry first frees the place the shift below writes into; capacity must be at
  // least 1.
  if (*count >= capacity) unlist(caches[--*count]);
  for (int i = *count; i > 0; --i) caches[i] = caches[i - 1];
  caches[0] = cache;
  ++*count;
}

void Type3GlyphCache::unlistAll(Type3GlyphCache** caches, int* count) {
  for (int i = 0; i < *count; ++i) unlist(caches[i]);
  *count = 0;
}

Type3GlyphTag* Type3GlyphCache::lookup(int code) {
  // Code 65 has low bits 1, so it uses tags 8 to 15, shared with code 73.
  Type3GlyphTag* set = tags + (code & (sets - 1)) * ways;
  for (int i = 0; i < ways; ++i) {
    if ((set[i].age & 0x8000) && !set[i].filling && set[i].code == (unsigned short)code) {
      return &set[i];
    }
  }
  return nullptr;
}

Type3GlyphTag* Type3GlyphCache::store(int code, int x, int y, int w, int h, int byteSize) {
  Type3GlyphTag* set = tags + (code & (sets - 1)) * ways;
  Type3GlyphTag* oldest = nullptr;
  for (int i = 0; i < ways; ++i) {
    if ((set[i].age & 0x7fff) == ways - 1) oldest = &set[i];
  }
  if (!oldest || oldest->filling) return nullptr;
  for (int i = 0; i < ways; ++i) {
    // The seven younger slots age by one and the reused one becomes 0, so the ages stay distinct.
    if (&set[i] != oldest) set[i].age = (unsigned short)((set[i].age & 0x8000) | ((set[i].age & 0x7fff) + 1));
  }
  oldest->age = 0x8000;
  oldest->code = (unsigned short)code;
  oldest->x = x;
  oldest->y = y;
  oldest->w = w;
  oldest->h = h;
  oldest->byteSize = byteSize;
  free(oldest->data);
  oldest->data = (unsigned char*)memAlloc(byteSize > 0 ? byteSize : 1);
  return oldest;
}

long long Type3GlyphCache::glyphBytes(int w, int h, bool antialiasedA) {
  if (w <= 0 || h <= 0) return 0;
  // Bit rows are padded to whole bytes: 10 x 4 pixels take 8 bytes, against 40 with antialiasing.
  return antialiasedA ? (long long)w * h : (((long long)w + 7) / 8) * h;
}

// Pairs with retain; the cache may be gone on return.
void Type3GlyphCache::release(Type3GlyphCache* cache) {
  if (--cache->openGlyphs == 0 && !cache->listed) delete cache;
}

void Type3GlyphCache::unlist(Type3GlyphCache* cache) {
  cache->listed = false;
  if (cache->openGlyphs == 0) delete cache;
}
