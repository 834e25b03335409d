#pragma once
// A view of locked bitmap bits: the first row, the distance between rows in bytes, the size
// and the bits per pixel (1 and 8 for masks, 24 for blue-green-red, 32 for blue-green-red-
// alpha). The pixel arithmetic of the GDI+ device works on these views, so that both builds
// test it on plain buffers.
struct GdiplsPixels {
  unsigned char* scan0;
  int stride;
  int width;
  int height;
  int bitsPerPixel;

  unsigned char* row(int y) const { return scan0 + (long long)y * stride; }
};
