/*
 * Feeds different kinds of image source to one shared reducer, reduceImage. Each public function
 * checks its arguments, wraps its source in an input adapter that delivers or skips rows,
 * describes the work in a RasterReduceJob and hands it to run. That returns a memory block, or
 * sends finished rows to a cache stream through CacheOutput. The adapters, tables and transfer
 * objects live on the caller's stack and the job only points to them, so they must last until the
 * reduction returns.
 */
#include "engine/devices/raster/RasterImageDownsample.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/function/Function.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/Stream.h"
#include "engine/rasterizer/RasterImageReducer.h"

unsigned char* readPackedImageRow(Stream* stream, unsigned char* rowBuf, int rowBytes, int bits, int count,
                                  unsigned char* out) {
  if (stream->readBlock((char*)rowBuf, rowBytes) < rowBytes) return nullptr;
  switch (bits) {
    case 1:
      // Writes whole groups of eight: a count of 10 fills 16 bytes of out, which is why its room
      // must be rounded up.
      for (int i = 0; i < count; i += 8) {
        unsigned char b = rowBuf[i >> 3];
        for (int k = 0; k < 8; ++k) out[i + k] = (b >> (7 - k)) & 1;
      }
      break;
    case 8:
      memcpy(out, rowBuf, (size_t)count);
      break;
    default: {
      // For 2 and 4 bits, acc collects bytes and have counts its unread low bits. With 2 bits the
      // byte 0xB4 (10 11 01 00) gives shifts of 6, 4, 2 and 0, so samples 2, 3, 1 and 0. Older
      // bits above have are removed by mask.
      unsigned int acc = 0;
      int have = 0;
      const unsigned char* p = rowBuf;
      const unsigned int mask = (1u << bits) - 1;
      for (int i = 0; i < count; ++i) {
        if (have < bits) {
          acc = (acc << 8) | *p++;
          have += 8;
        }
        have -= bits;
        out[i] = (unsigned char)((acc >> have) & mask);
      }
      break;
    }
  }
  return out;
}

namespace {

// Skips rows of a stream: by moving the position on a block-cached stream, else by reading.
void skipStreamRows(Stream* s, long long rows, int rowBytes, unsigned char* scratch) {
  if (rows <= 0) return;
  if (s->getStreamKind() == streamKindCachedBlock) {
    // Worked out in 64 bits and capped, because setPos takes an int and a skip over many wide rows
    // could overflow it.
    long long pos = (long long)s->getPos() + rows * rowBytes;
    s->setPos((int)std::min(pos, (long long)INT_MAX), 0);
    return;
  }
  for (long long i = 0; i < rows; ++i) s->readBlock((char*)scratch, rowBytes);
}

// Does not override skipRows, so skipping follows the base class.
struct SourceInput : RasterReducerInput {
  RasterImageRowSource source;
  void* data;
  void readRow(unsigned char* color, unsigned char* alpha) override { source(data, color, alpha); }
};

struct StreamInput : RasterReducerInput {
  Stream* stream;
  int colorBytes, alphaBytes;
  std::vector<unsigned char> scratch;
  // Each row is stored as all its colour bytes followed by its alpha bytes, so the two reads must
  // stay in this order.
  void readRow(unsigned char* color, unsigned char* alpha) override {
    stream->readBlock((char*)color, colorBytes);
    if (alpha) stream->readBlock((char*)alpha, alphaBytes);
  }
  void skipRows(long long rows, unsigned char*, unsigned char*) override {
    // alphaBytes is 0 without alpha, so a skipped row covers exactly what readRow would have read.
    int rowBytes = colorBytes + alphaBytes;
    scratch.resize((size_t)rowBytes);
    skipStreamRows(stream, rows, rowBytes, scratch.data());
  }
};

// Unpacks rows of 1, 2, 4 or 8 bits and maps them through lookup. One-bit rows with one output
// component take the faster path of readBitRow, which expands a whole byte at a time.
struct PackedInput : RasterReducerInput {
  Stream* stream;
  int width, bits, outComps, rowBytes;
  const unsigned char* lookup;
  std::vector<unsigned char> row, samples;
  // One-bit samples to one byte each: the table's values of the eight bits of every byte, and
  // the last whole row read (for a short row, which leaves the samples of the previous one).
  std::vector<unsigned char> byteValues, lastRow;
  bool haveLastRow = false;

  void readBitRow(unsigned char* color) {
    // Built on the first row, once lookup and the size of row are set. The table has eight output
    // bytes for each byte value: for 0x80 the first is lookup[1] and the other seven are
    // lookup[0].
    if (byteValues.empty()) {
      byteValues.resize(256 * 8);
      for (int v = 0; v < 256; ++v) {
        for (int k = 0; k < 8; ++k) byteValues[(size_t)v * 8 + k] = lookup[(v >> (7 - k)) & 1];
      }
      lastRow.assign(row.size(), 0);
    }
    // The fast path does not fill samples, so a short read has to unpack them from lastRow first.
    // Before any whole row has arrived they are still zero, and the row comes out as lookup[0]
    // throughout.
    if (stream->readBlock((char*)row.data(), rowBytes) < rowBytes) {
      if (haveLastRow) {
        for (int i = 0; i < width; ++i) samples[(size_t)i] = (lastRow[(size_t)(i >> 3)] >> (7 - (i & 7))) & 1;
      }
      for (int i = 0; i < width; ++i) color[i] = lookup[samples[(size_t)i]];
      return;
    }
    // Keeps the good row without copying it. The next read then goes into the other buffer, so a
    // partial read cannot damage lastRow.
    row.swap(lastRow);
    haveLastRow = true;
    const unsigned char* packed = lastRow.data();
    // With width = 19, two whole bytes give 16 pixels and the last copy takes 3 from the third
    // byte. Copying all 8 there would write past the row.
    const int whole = width >> 3;
    for (int j = 0; j < whole; ++j) memcpy(color + 8 * j, &byteValues[(size_t)packed[j] * 8], 8);
    if (width & 7) memcpy(color + 8 * whole, &byteValues[(size_t)packed[whole] * 8], (size_t)(width & 7));
  }

  void readRow(unsigned char* color, unsigned char*) override {
    if (bits == 1 && outComps == 1 && lookup) {
      readBitRow(color);
      return;
    }
    // A short row leaves the samples of the previous one.
    readPackedImageRow(stream, row.data(), rowBytes, bits, width, samples.data());
    // Only one output component gets here without a table, as downsamplePackedImage handles the
    // three-component case apart.
    if (!lookup) {
      memcpy(color, samples.data(), (size_t)width);
      return;
    }
    if (outComps == 1) {
      for (int i = 0; i < width; ++i) color[i] = lookup[samples[(size_t)i]];
    } else {
      // Table entries are three bytes apart: sample 2 copies lookup[6] to lookup[8].
      for (int i = 0; i < width; ++i) memcpy(color + 3 * i, lookup + 3 * samples[(size_t)i], 3);
    }
  }
  void skipRows(long long rows, unsigned char*, unsigned char*) override {
    // row can serve as scratch space, since the last good one-bit row is held in lastRow.
    skipStreamRows(stream, rows, rowBytes, row.data());
  }
};

// Spreads reduced grey rows to three equal components.
void greyLineToRGB(const unsigned char* in, unsigned char* out, int count) {
  for (int i = 0; i < count; ++i) out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = in[i];
}

// The grey values of a three-component table of 2^bits entries whose entries are all grey.
bool greyLookup(const unsigned char* lookup, int bits, unsigned char* grey) {
  // Stops at the first coloured entry, leaving grey partly filled, so grey is usable only when
  // this returns true.
  for (int v = 0; v < (1 << bits); ++v) {
    const unsigned char* e = lookup + 3 * v;
    if (e[0] != e[1] || e[0] != e[2]) return false;
    grey[v] = e[0];
  }
  return true;
}

struct CacheOutput : RasterReducerOutput {
  CachedBlockStream* out;
  // Writes colour before alpha, the order StreamInput reads back, and reports a stream error by
  // returning false.
  bool writeRow(const unsigned char* color, const unsigned char* alpha, int width, int comps) override {
    out->write((const char*)color, width * comps);
    if (alpha) out->write((const char*)alpha, width);
    return out->getErrorCode() == 0;
  }
};

// Transfer functions in force: each needed one exists, is not the identity and maps one
// value to one.
struct FunctionTransfer : RasterReducerTransfer {
  Function** f;
  double apply(int k, double v) override {
    double out = v;
    f[k]->transform(&v, &out);
    return out;
  }
  // Checks just the first comps functions, so a grey image needs only f[0]. If one of them fails,
  // none is applied.
  static bool usable(Function** f, int comps) {
    if (!f) return false;
    for (int k = 0; k < comps; ++k) {
      if (!f[k] || f[k]->getType() == -1 || f[k]->getInputSize() != 1 || f[k]->getOutputSize() != 1) {
        return false;
      }
    }
    return true;
  }
};

RasterReduceJob baseJob(int srcW, int srcH, int dstW, int dstH, int x0, int y0, int x1, int y1,
                        RenderCancel* cancel) {
  RasterReduceJob job;
  job.srcW = srcW;
  job.srcH = srcH;
  job.dstW = dstW;
  job.dstH = dstH;
  job.x0 = x0;
  job.y0 = y0;
  job.x1 = x1;
  job.y1 = y1;
  job.cancel = cancel;
  return job;
}

// With a stream the rows go out through sink; without one the reducer returns the block, which the
// caller must free.
unsigned char* run(RasterReduceJob& job, CachedBlockStream* out) {
  if (!out) return reduceImage(job, nullptr);
  CacheOutput sink;
  sink.out = out;
  return reduceImage(job, &sink);
}

}  // namespace

unsigned char* downsampleImageSource(RasterImageRowSource source, void* sourceData, int srcW, int srcH,
                                     int dstW, int dstH, int nComps, int x0, int y0, int x1, int y1,
                                     bool alpha, CachedBlockStream* out, RenderCancel* cancel, bool smooth) {
  if (!source || (nComps != 1 && nComps != 3)) return nullptr;
  SourceInput in;
  in.source = source;
  in.data = sourceData;
  RasterReduceJob job = baseJob(srcW, srcH, dstW, dstH, x0, y0, x1, y1, cancel);
  job.input = &in;
  job.comps = nComps;
  job.alpha = alpha;
  job.areaAllowed = smooth;
  return run(job, out);
}

unsigned char* downsampleImageStream(Stream* stream, int srcW, int srcH, int dstW, int dstH, int nComps,
                                     Function** transfer, int x0, int y0, int x1, int y1, bool alpha,
                                     CachedBlockStream* out, RenderCancel* cancel, bool smooth) {
  if (!stream || (nComps != 1 && nComps != 3 && nComps != 4) || srcW <= 0) return nullptr;
  StreamInput in;
  in.stream = stream;
  in.colorBytes = srcW * nComps;  // the reducer refuses rows beyond its row limit first
  in.alphaBytes = alpha ? srcW : 0;
  if ((long long)srcW * (nComps + 1) > INT_MAX / 2) return nullptr;
  FunctionTransfer t;
  t.f = transfer;
  RasterReduceJob job = baseJob(srcW, srcH, dstW, dstH, x0, y0, x1, y1, cancel);
  job.input = &in;
  job.comps = nComps;
  job.alpha = alpha;
  // t holds the pointer even when it is null or unusable; that does no harm, as the job then gets
  // no transfer and apply is not called.
  job.transfer = FunctionTransfer::usable(transfer, nComps) ? &t : nullptr;
  // CMYK is reduced as four components and converted to RGB afterwards, so the result has three.
  job.convertRow = nComps == 4 ? cmykLineToRGB : nullptr;
  job.areaAllowed = smooth;
  return run(job, out);
}

unsigned char* downsamplePackedImage(Stream* stream, int srcW, int srcH, int dstW, int dstH, int outComps,
                                     int bits, const unsigned char* lookup, int x0, int y0, int x1, int y1,
                                     CachedBlockStream* out, RenderCancel* cancel, bool smooth,
                                     int* resultComps) {
  // Set before the checks, so the caller has a valid count even when the result is null.
  if (resultComps) *resultComps = outComps;
  if (!stream || srcW <= 0 || (outComps != 1 && outComps != 3)) return nullptr;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return nullptr;
  if ((long long)srcW * 4 > INT_MAX / 2) return nullptr;
  RasterReduceJob job = baseJob(srcW, srcH, dstW, dstH, x0, y0, x1, y1, cancel);
  job.comps = outComps;
  if (outComps == 3 && !lookup) {
    // Nothing to map the samples to: a memory result stays blank, a stream gets nothing.
    if (out) return nullptr;
    struct Blank : RasterReducerInput {
      void readRow(unsigned char*, unsigned char*) override {}
      void skipRows(long long, unsigned char*, unsigned char*) override {}
    } blank;
    job.input = &blank;
    // Source and target get the same size, so there is nothing to reduce. Both adapter methods are
    // empty and the stream is not read at all.
    job.srcW = job.dstW = std::min(srcW, dstW);
    job.srcH = job.dstH = std::min(srcH, dstH);
    return reduceImage(job, nullptr);
  }
  PackedInput in;
  in.stream = stream;
  in.width = srcW;
  in.bits = bits;
  in.outComps = outComps;
  in.lookup = lookup;
  unsigned char grey[256];
  // A table of 0, 0, 0 and 255, 255, 255 becomes grey = {0, 255}. This also lets one-bit images on
  // a colour page use readBitRow, which needs outComps 1. grey is declared outside this block
  // because in.lookup still points to it during run.
  if (outComps == 3 && greyLookup(lookup, bits, grey)) {
    // Black-and-white and grey images on a colour page: the three components would take the
    // same sums, so one is reduced and each finished row is spread to three.
    in.outComps = 1;
    in.lookup = grey;
    job.comps = 1;
    // A caller that places grey pixels itself keeps the result at a third of the size.
    if (resultComps && !out) {
      *resultComps = 1;
    } else {
      job.convertRow = greyLineToRGB;
    }
  }
  in.rowBytes = (int)(((long long)srcW * bits + 7) / 8);
  in.row.assign((size_t)in.rowBytes, 0);
  // Rounded up to a multiple of 8 for the one-bit unpacking: srcW = 10 needs 16. The zeros are
  // what a short first row leaves in place.
  in.samples.assign(((size_t)srcW + 7) / 8 * 8, 0);
  job.input = &in;
  job.areaAllowed = smooth;
  job.countSourceWidth = true;
  return run(job, out);
}
