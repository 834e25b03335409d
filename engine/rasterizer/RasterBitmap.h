#pragma once

#include "engine/rasterizer/RasterTypes.h"

// The pixel buffer of the raster renderer: page images, off-screen targets of groups, soft
// masks and pattern tiles, scaled images and the anti-aliasing buffer.
//
// Row y starts at data + y * rowSize for both row directions; rowSize is negative when the
// rows are stored bottom-up, so no reader or writer branches on the direction. The optional
// alpha plane is always top-down and unpadded: the alpha of (x, y) is alpha[y * width + x].
// The contents start uninitialised; the owner clears them. data and alpha are blocks of
// memAllocLarge (a page's pixels come and go with each render).
class RasterBitmap {
public:
  int width;
  int height;
  int rowSize;
  RasterPixelMode mode;
  unsigned char* data;
  unsigned char* alpha;

  // Rows are padded to a multiple of rowPad bytes. An impossible size (a width of 0 or less
  // with rows to hold, or a row beyond the int range) ends the process through the engine
  // allocators; the device never asks for one. A dense bitmap is one whose every row is
  // written in the end (a page's), whose colours are asked of the system as a dense block
  // (memAllocLargeDenseArray), which expectWholeColorWrites can have come in by large pages.
  RasterBitmap(int width, int height, int rowPad, RasterPixelMode mode, bool withAlpha, bool topDown,
               bool dense = false);
  ~RasterBitmap();
  RasterBitmap(const RasterBitmap&) = delete;
  // The colours are about to be written whole (osExpectWholeWrites): a flattening onto paper.
  void expectWholeColorWrites();
  RasterBitmap& operator=(const RasterBitmap&) = delete;

  // The colour of (x, y) as red, green, blue (grey modes fill out[0] only: mono1 gives 255
  // or 0). Outside the bitmap out is left untouched.
  void getPixel(int x, int y, RasterPixelColor out) const;

  unsigned char* row(int y) const { return data + (long long)y * rowSize; }

  // A page's alpha plane, in pages of its own (when large enough for them) that take memory
  // only where rows are written, so that stretches of rows can give theirs back while the
  // rest is in use (discardAlphaRows). A plane set aside (setAlphaPlaneAside) is taken back;
  // otherwise any plane there was is replaced. Its contents are unspecified, as a new
  // bitmap's are.
  void makeAlphaPlane();
  // The bitmap is opaque from now on (alpha is null), but a plane from makeAlphaPlane keeps
  // its memory for the next makeAlphaPlane, which then costs no new pages; any other plane
  // goes.
  void setAlphaPlaneAside();
  // Lets the alpha plane go, and any plane set aside: the bitmap is opaque from now on.
  void dropAlphaPlane();
  // Rows y0..y1 (clamped) of a plane from makeAlphaPlane are not read again before they are
  // written: the memory of the whole pages among them goes back to the system (a plane too
  // small for pages of its own keeps it), and what they read as is unspecified until
  // written. Does nothing for another plane.
  void discardAlphaRows(int y0, int y1);

  // The unpadded bytes of one row of the given mode, -1 for an impossible width.
  static int unpaddedRowSize(int width, RasterPixelMode mode);

private:
  unsigned char* plane = nullptr;  // the block of makeAlphaPlane's plane: alpha, or set aside
  bool planeInPages = false;       // a block of memAllocLarge's own pages
};
