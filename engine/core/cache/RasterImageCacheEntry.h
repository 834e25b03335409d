#pragma once

class CFileBlockCache;
class CachedBlockStream;
class OsLock;

// The decoded pixels of one image in the RasterImageCache: height rows of bytesPerLine bytes
// in a pixel stream on the cache's shared block cache.
//
// Drawing protocol: beginRead (enters the read lock); when filled, read the rows; otherwise
// decode the image, write its rows into the stream and call store; endRead; release. Because
// the read lock is held throughout, two threads drawing one image never fill it twice and
// never read a half-filled entry.
class RasterImageCacheEntry {
public:
  RasterImageCacheEntry(CFileBlockCache* blockCache, int width, int height, int bytesPerLine,
                        int bitsPerPixel);
  // Deletes the pixel stream (which gives its blocks back to the shared cache), then the locks.
  virtual ~RasterImageCacheEntry();
  RasterImageCacheEntry(const RasterImageCacheEntry&) = delete;
  RasterImageCacheEntry& operator=(const RasterImageCacheEntry&) = delete;

  // Enters the read lock and answers the pixel stream rewound to 0.
  CachedBlockStream* beginRead();
  // Leaves the read lock.
  void endRead();
  // With the read lock held: takes width, height and bitsPerPixel when all are non-zero
  // (refused when the image is too large), writes the rows when given, sets the stream's
  // length to bytesPerLine x height and marks the entry filled when everything was stored.
  // Answers whether the stream is still usable.
  bool store(const unsigned char* rows, int width, int height, int bitsPerPixel);

  void incRef();
  // The last reference deletes the entry.
  void release();

  int width;
  int height;
  int bitsPerPixel;
  int bytesPerLine;
  bool filled;  // read and written with the read lock held
  // What the drawing operation that filled the entry stored (its own tag, 0 until then), so
  // that an operation never reads rows of another layout under the same key.
  int contents;
  CachedBlockStream* pixels;
  int refCount;
  OsLock* refLock;
  OsLock* readLock;
};
