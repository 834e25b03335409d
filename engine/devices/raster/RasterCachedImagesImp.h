#pragma once
// Private to the cached image roads: what they share.

#include "engine/core/objects/PdfObject.h"
#include "engine/rasterizer/RasterImageTypes.h"
#include "engine/rasterizer/Rasterizer.h"

class CachedBlockStream;
class RasterImageCacheEntry;
class Stream;

// What an entry holds (RasterImageCacheEntry::contents), so that no road reads another's
// layout: reduced pixel rows (grey or RGB, then alpha) are shared by the colour roads.
enum RasterCacheContents {
  cacheReducedPixels = 1,
  cachePackedSamples = 2,
  cachePackedMask = 3,
  cacheMaskCoverage = 4,         // coverage reduced with the mask table of invert off
  cacheMaskCoverageInverted = 5  // the same with invert on
};

// The first bytes of a fill that small go through memory and are drawn from there without
// being read back.
const long long cachedImageMemoryFill = 4194304;

// The common start of the roads: placement, the singular test of sheared images, and the
// box cut to the clip rectangle.
struct CachedImageStart {
  ImagePlacement p;
  int x0c, y0c, x1c, y1c;
  bool clipInside;
};
// -1 to go on, otherwise the road's result.
int startCachedImage(Rasterizer* r, const double* mat, CachedImageStart& s);

// The window [x0, x1) x [y0, y1) of a sw x sh reduction that the clipped box needs.
bool cachedImageWindow(const CachedImageStart& s, const double* mat, int sw, int sh, int& x0, int& x1,
                       int& y0, int& y1);

// A reduced window and how to place it.
struct CachedWindow {
  unsigned char* buf = nullptr;        // colour rows, then the alpha plane when there is alpha
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the window in the reduced image
  int tw = 0, th = 0;                  // size of the reduced image
  ~CachedWindow();
  void take(unsigned char* b, int wx0, int wy0, int wx1, int wy1, int rw, int rh);
};
void placeCachedWindow(Rasterizer* r, const CachedImageStart& s, const double* mat, const CachedWindow& win,
                       int nComps, bool alpha, RasterImageOutput output, bool interp, bool nearest,
                       bool withShape);
// Whether a w x h image growing to its placement is smoothed (on anti-aliased targets): when
// it asks to be (/Interpolate), or when it grows by less than twice on both axes. An image
// enlarged two times or more repeats each sample over its pixels, so that a scan or a
// screenshot keeps its sharp edges.
bool smoothsGrowth(const Rasterizer* r, const CachedImageStart& s, int w, int h, bool interpolate);

// Holds an entry's read lock for a scope (so that every way out of a road leaves it).
class EntryReadLock {
public:
  explicit EntryReadLock(RasterImageCacheEntry* entry);
  ~EntryReadLock();
  EntryReadLock(const EntryReadLock&) = delete;
  EntryReadLock& operator=(const EntryReadLock&) = delete;
  CachedBlockStream* pixels;  // rewound to 0; null when the entry has none

private:
  RasterImageCacheEntry* entry;
};

// The stream an image object resolves to, reset; released with the holder.
class FetchedImageStream {
public:
  FetchedImageStream(CrossRefTable* xref, PdfObject* ref);
  ~FetchedImageStream();
  FetchedImageStream(const FetchedImageStream&) = delete;
  FetchedImageStream& operator=(const FetchedImageStream&) = delete;
  Stream* stream;  // null when the object is no stream
  // A failure that leaves nothing to draw: bytes that could not be fetched, or JPEG data that
  // does not start. Damaged data is drawn as far as it decoded, so its code is not answered.
  int errorCode();
  // Closes the stream early (the holder releases the object later).
  void close();

private:
  PdfObject obj;
  bool closed = false;
};

// The rasterizer's cancel object seen through one that remembers whether it asked to stop.
struct AbortWatch {
  Rasterizer* r;
  bool fired = false;
  RenderCancel relay{check, this};
  explicit AbortWatch(Rasterizer* rA) : r(rA) {}
  static int check(void* data);
  RenderCancel* get() { return r->cancel ? &relay : nullptr; }
};

// Bytes an entry needs for an image, or -1 when it cannot hold it.
long long cacheImageBytes(int width, int height, int bitsPerPixel);

// Reports that an image was left undrawn because its cache entry failed after its rows had
// been read (they cannot be read again).
void reportCacheLoss(int w, int h);
