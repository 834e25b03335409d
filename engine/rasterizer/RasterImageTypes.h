#pragma once
// What the rasterizer's image and mask operations exchange with their callers: the row
// callbacks through which they pull samples, and the device geometry of an image matrix.
//
// An image matrix [a b c d e f] maps the image's unit square (u along a sample row, v across
// rows, the first row at v = 0) to device pixels: x = a u + c v + e, y = b u + d v + f.

#include "engine/rasterizer/RasterClipRegion.h"

// Writes the next mask row into line, one byte per pixel of the mask's width: 1 paints, 0
// leaves the target alone. Answers false when no row is left (line is then not written).
typedef bool (*RasterMaskSource)(void* data, unsigned char* line);

// Writes the next image row: colorLine gets the row's pixels (one byte each for mono8, three
// bytes red, green, blue for rgb8 and bgr8 alike), alphaLine, when the image has alpha and so
// the pointer is not null, one byte per pixel (0 transparent, 255 opaque). Answers false
// when no row is left.
typedef bool (*RasterImageRowSource)(void* data, unsigned char* colorLine, unsigned char* alphaLine);

// Where an image lands on the device (Rasterizer::computeImagePlacement).
struct ImagePlacement {
  bool swapAxes;  // the image's rows run along device columns (quarter turns)
  double xScale;
  double yScale;
  double xShear;
  double yShear;
  int tx;  // device pixel of the image origin
  int ty;
  int scaledWidth;  // device pixels the image covers along its own axes
  int scaledHeight;
  int xSign;  // -1 or 1
  int ySign;
  int xMin;  // device box, maxima exclusive
  int xMax;
  int yMin;
  int yMax;
  RasterClipTestResult clipResult;
};

// How the placement loops walk the device pixels of an image window.
enum ImagePlacementMode {
  generalScaled = 1,
  swappedScaled = 2,
  straightScaled = 3,
  generalUnscaled = 4,
  swappedUnscaled = 5,
  straightUnscaled = 6
};

// Where the placement loops send a row of pixels.
enum RasterImageOutput {
  imageOutputPipe = 0,       // colour row and shape through the compositing pipe
  imageOutputPipeShape = 1,  // coverage only: the pipe paints the fill colour
  imageOutputDirect = 2      // pixels stored straight into the bitmap, alpha set to 255
};

// A window of a reduced image and where that reduced image lands: the input of the
// placement loops (Rasterizer::placeImageWindow).
struct RasterImageWindowJob {
  const unsigned char* buf;    // bw x bh pixels of nComps bytes, rows of bw x nComps bytes
  const unsigned char* alpha;  // bw x bh bytes, or null (pipe output only)
  int bw;
  int bh;
  int nComps;  // 1 grey or coverage, 3 red, green, blue
  int xs0;     // position of the window in the reduced image
  int ys0;
  int tw;  // size of the reduced image
  int th;
  ImagePlacement placement;
  double mat[6];  // the image matrix
  int x0c;        // the placement's box cut to the clip rectangle, inclusive
  int y0c;
  int x1c;
  int y1c;
  bool clipInside;  // no pixel of the box needs per-pixel clipping
  bool interp;      // bilinear sampling allowed
  bool nearest;     // index maps round to the nearest source pixel
  bool withShape;   // pipe output: hand the pipe a shape row
  RasterImageOutput output;
};
