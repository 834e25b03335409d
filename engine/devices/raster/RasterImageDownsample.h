#pragma once
// The three image reducers of the cached image roads, over their sources: a row callback,
// a stream of 8-bit samples (grey, RGB or CMYK, optional alpha and transfer functions), and
// a stream of packed samples mapped through a lookup table. Each produces a window of the
// reduced image, in a new memory block or written into a cache entry's pixel stream; the
// methods are those of RasterImageReducer.

#include "engine/rasterizer/RasterImageTypes.h"
#include "engine/rasterizer/Rasterizer.h"

class CachedBlockStream;
class Function;
class Stream;

// Reads rowBytes bytes; null when fewer arrive. Otherwise unpacks count samples of bits
// (1, 2, 4 or 8) into out, one byte each, most significant bits first, and returns out. For
// 1 bit out must have room for count rounded up to a multiple of 8.
unsigned char* readPackedImageRow(Stream* stream, unsigned char* rowBuf, int rowBytes, int bits, int count,
                                  unsigned char* out);

// Reduces srcW x srcH to the window [x0, x1) x [y0, y1) of dstW x dstH (an empty window on an
// axis means the whole image). Without out the result is a new block (free() it): the
// window's colour rows, then its alpha plane; with out the rows (colour, then alpha) are
// written there at its position and the result is null. Null also after an abort.
unsigned char* downsampleImageSource(RasterImageRowSource source, void* sourceData, int srcW, int srcH,
                                     int dstW, int dstH, int nComps, int x0, int y0, int x1, int y1,
                                     bool alpha, CachedBlockStream* out, RenderCancel* cancel, bool smooth);
// Rows of srcW x nComps bytes (1, 3 or 4; CMYK comes out as RGB), then srcW alpha bytes when
// alpha. transfer: null or four functions for the components in order.
unsigned char* downsampleImageStream(Stream* stream, int srcW, int srcH, int dstW, int dstH, int nComps,
                                     Function** transfer, int x0, int y0, int x1, int y1, bool alpha,
                                     CachedBlockStream* out, RenderCancel* cancel, bool smooth);
// Rows of packed samples of bits each; sample v becomes outComps bytes from lookup[v x
// outComps] (outComps 1 without a table: the sample itself; outComps 3 needs a table).
// resultComps, when given, lets a memory result of a table whose entries are all grey keep
// one byte a pixel (each would be the same three): it receives the bytes a pixel has.
unsigned char* downsamplePackedImage(Stream* stream, int srcW, int srcH, int dstW, int dstH, int outComps,
                                     int bits, const unsigned char* lookup, int x0, int y0, int x1, int y1,
                                     CachedBlockStream* out, RenderCancel* cancel, bool smooth,
                                     int* resultComps = nullptr);
