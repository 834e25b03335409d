#pragma once
// The image roads of the rasterizer that keep reduced copies in the document's image cache:
// an image or stencil mask is reduced to at most the size it covers on the page, kept in a
// RasterImageCacheEntry (reduced, or the packed samples as read), and at later draws only the
// part inside the clip is read back. Each answers rasterOk when the image is done (drawn, or
// nothing to draw); any other result asks the device to draw the image the plain way:
// cacheFailed (the entry did not serve), modeMismatch (the target's mode does not fit),
// singularMatrix (a (nearly) singular matrix, or the road does not apply).
//
// The caller holds a reference to the entry (RasterImageCache::getEntry) and releases it
// afterwards; these take its read lock for as long as they use its pixel stream. Images of
// less than 32 pixels on both sides never use an entry.

#include "engine/rasterizer/RasterImageTypes.h"
#include "engine/rasterizer/RasterTypes.h"

class CrossRefTable;
class Function;
class PdfObject;
class RasterImageCacheEntry;
class Rasterizer;

// An image of grey (mono8 targets) or RGB (rgb8 targets) rows from source, with an alpha row
// each when srcAlpha, composited through the pipe. Without a source the call only draws from
// a filled entry that is large enough (cacheFailed otherwise).
RasterErrorCode drawImageCached(Rasterizer* r, RasterImageRowSource source, void* sourceData,
                                RasterPixelMode srcMode, bool srcAlpha, int w, int h, const double* mat,
                                RasterImageCacheEntry* entry, bool interpolate = false);

// An 8-bit RGB (nComps 3) or CMYK (4) image read from the stream ref resolves to, through the
// four transfer functions (or null), stored straight into an rgb8 or bgr8 target. Only for
// opaque drawing without soft mask or blend mode.
RasterErrorCode drawColorImageDirect(Rasterizer* r, CrossRefTable* xref, PdfObject* ref, int w, int h,
                                     const double* mat, int nComps, Function** transfer,
                                     RasterImageCacheEntry* entry, bool interpolate = false);

// A one-component image of bits (1, 2, 4, 8) per sample, each sample mapped through lookup
// (one byte per value for mono8, three for rgb8 and bgr8; colorMode is the target's), stored
// straight into the target. Only for opaque drawing without soft mask or blend mode.
RasterErrorCode drawLookupImageDirect(Rasterizer* r, CrossRefTable* xref, PdfObject* ref, int w, int h,
                                      const double* mat, RasterPixelMode colorMode,
                                      const unsigned char* lookup, int bits, RasterImageCacheEntry* entry,
                                      bool interpolate = false);

// A 1-bit stencil mask (bit 0 paints, or bit 1 with invert) painted with the fill colour.
RasterErrorCode fillImageMaskCached(Rasterizer* r, CrossRefTable* xref, PdfObject* ref, int w, int h,
                                    const double* mat, bool invert, RasterImageCacheEntry* entry);
