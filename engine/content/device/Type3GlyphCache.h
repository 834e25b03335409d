#pragma once
#include "engine/core/objects/PdfObject.h"

// One slot of a Type 3 glyph cache: a rendered glyph of one character code.
struct Type3GlyphTag {
  unsigned short code;
  unsigned short age;  // bit 15: holds a glyph; low bits: age 0..7 within its set, 7 oldest
  int x, y;            // the glyph bitmap's top-left pixel relative to the glyph origin
  int w, h;
  int byteSize;
  unsigned char* data;  // owned
  int filling;          // a glyph procedure is drawing into this slot right now
};

// Rendered glyphs of one Type 3 font at one glyph matrix: 8 sets of 8 slots, a glyph's set
// chosen by the low bits of its code, the oldest slot of a set reused first.
//
// Glyph procedures nest (a procedure may show text in a Type 3 font), so a cache or slot that
// an outer glyph is still drawing into must outlive what inner glyphs do: a slot being filled
// is neither served nor reused, and a cache with open glyphs is deleted only when the last of
// them has finished (see retain and release).
class Type3GlyphCache {
public:
  static const int setCount = 8;
  static const int wayCount = 8;
  // Glyph boxes beyond this many pixels fall back to a 100 x 100 box that culls nothing.
  static const long long maxBoxPixels = 100000;

  // glyphX, glyphY, glyphW, glyphH: the device box of the font's bounding box relative to the
  // glyph origin; boxValid: it comes from a real box and may cull glyphs.
  Type3GlyphCache(PdfRef fontRef, const double* matrix, int glyphX, int glyphY, int glyphW, int glyphH,
                  bool boxValid, bool antialiased);
  ~Type3GlyphCache();
  Type3GlyphCache(const Type3GlyphCache&) = delete;
  Type3GlyphCache& operator=(const Type3GlyphCache&) = delete;

  // Exactly the same font and first four matrix numbers.
  bool matches(PdfRef ref, const double* m) const;
  // The slot holding a finished glyph of code, or null. A hit leaves the ages alone.
  Type3GlyphTag* lookup(int code);
  // Takes the oldest slot of code's set for a new glyph of that box and size (fresh data of
  // byteSize bytes) and ages the others; null when that slot is still being filled by an
  // enclosing glyph, in which case nothing changes.
  Type3GlyphTag* store(int code, int x, int y, int w, int h, int byteSize);

  // Bytes of one glyph bitmap of w x h pixels: coverage bytes, or rows of bits.
  static long long glyphBytes(int w, int h, bool antialiased);

  // The device extent of the glyph-space box (x0, y0)-(x1, y1) under the matrix c.
  static void deviceBox(const double* c, double x0, double y0, double x1, double y1, double* xMin,
                        double* yMin, double* xMax, double* yMax);
  // The device extent of a font's bounding box under c; true when the box is real. A font box
  // of four zeros says nothing of where the glyphs reach: it gets a stand-in box around the
  // glyph origin (c[4], c[5]), which must not cull glyphs.
  static bool fontDeviceBox(const double* c, const double* fontBBox, double* xMin, double* yMin, double* xMax,
                            double* yMax);

  // An open glyph procedure uses the cache. The owner's list may drop the cache meanwhile
  // (unlist); it is deleted by whichever of unlist and the last release comes last.
  void retain() { ++openGlyphs; }
  static void release(Type3GlyphCache* cache);
  static void unlist(Type3GlyphCache* cache);

  // A page device keeps its caches in an array, most recently used first.
  // The index of the cache of font ref at matrix m (see matches), or -1.
  static int find(Type3GlyphCache* const* caches, int count, PdfRef ref, const double* m);
  // Moves caches[index] to the front, the ones before it one place back.
  static void moveToFront(Type3GlyphCache** caches, int index);
  // Puts cache in front; a full array (count == capacity) first unlists its last cache.
  static void addInFront(Type3GlyphCache** caches, int* count, int capacity, Type3GlyphCache* cache);
  // Unlists every cache of the array and empties it.
  static void unlistAll(Type3GlyphCache** caches, int* count);

  PdfRef fontRef;
  double matrix[4];
  int glyphX, glyphY, glyphW, glyphH;
  bool boxValid;
  bool antialiased;
  int sets, ways;
  Type3GlyphTag* tags;  // set s owns tags 8s .. 8s+7
  int openGlyphs;
  bool listed;
};
