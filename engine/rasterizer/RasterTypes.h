#pragma once
// Shared vocabulary of the rasterizer: pixel formats, colours and the results of its
// operations. Nothing here knows about PDF.

// Pixel format of a RasterBitmap. Its type is fixed so that a mode read from elsewhere that is
// none of these stays a value the rasterizer can refuse, not undefined behaviour.
enum RasterPixelMode : int {
  mono1 = 0,  // one bit per pixel, most significant bit leftmost; 1 = white
  mono8 = 1,  // one grey byte
  rgb8 = 2,   // red, green, blue
  bgr8 = 3    // blue, green, red
};

// A colour handed to the rasterizer: always red, green, blue (grey modes use byte 0),
// whatever the byte order of the target.
typedef unsigned char RasterPixelColor[3];

// Results of rasterizer operations. Operations never throw; painting nothing because of a
// zero alpha or the clip is not an error.
enum RasterErrorCode {
  rasterOk = 0,
  noCurrentPoint = 1,
  emptyPath = 2,
  bogusPath = 3,
  noSavedState = 4,
  cacheFailed = 5,
  noGlyph = 6,
  modeMismatch = 7,
  singularMatrix = 8
};

// Colour components per pixel of each mode (the pipe and the blend functions use it).
inline int rasterComponents(int mode) {
  return mode == mono1 || mode == mono8 ? 1 : (mode == rgb8 || mode == bgr8 ? 3 : 0);
}
