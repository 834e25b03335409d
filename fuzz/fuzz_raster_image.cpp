// Image and mask drawing, glyph rasters, stroke outlines and bitmap composition with what
// documents can hand them: any matrix (huge, infinite, NaN, singular, sheared), odd sizes,
// sources that run dry, clips with and without paths. The input is a header of choices and
// raw floats, then the sample bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterGlyphImage.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/rasterizer/RasterVectorPath.h"
#include "engine/rasterizer/Rasterizer.h"
#include "fuzz/FuzzByteReader.h"

namespace {
constexpr int kPage = 40;

struct Reader : FuzzByteReader {
  // Hides the base reader's number(scale), so calls below need no argument and share one scale.
  double number() { return FuzzByteReader::number(64.0); }
};

// Offsets and sizes from the input's numbers, saturated as the device's own conversions are.
int toInt(double v) { return floorToInt(v); }

// Rows from the rest of the input, then dry.
struct Rows {
  // The next unread byte and the count left; both callbacks advance them together by whole rows.
  const uint8_t* p;
  size_t n;
  int comps;
  int w;
  // Copies one byte per pixel. With fewer than w bytes left it returns false, leaving the line
  // unwritten and the remainder unconsumed.
  static bool mask(void* d, unsigned char* line) {
    Rows* r = (Rows*)d;
    if (r->n < (size_t)r->w) return false;
    memcpy(line, r->p, (size_t)r->w);
    r->p += r->w;
    r->n -= r->w;
    return true;
  }
  static bool image(void* d, unsigned char* color, unsigned char* alpha) {
    Rows* r = (Rows*)d;
    // Bytes in one row: 48 pixels of 3 components need 144.
    size_t need = (size_t)r->w * r->comps;
    if (r->n < need) return false;
    memcpy(color, r->p, need);
    // Alpha repeats the first w colour bytes and consumes nothing extra, so the length check above
    // covers it as long as comps is at least 1.
    if (alpha) memcpy(alpha, r->p, (size_t)r->w);
    r->p += need;
    r->n -= need;
    return true;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // Bits 0 and 1 pick the pixel mode, and higher bits switch options on. For example 0x46 gives
  // rgb8, antialiasing and a path clip.
  uint8_t mode = in.byte();
  static const RasterPixelMode modes[4] = {mono1, mono8, rgb8, bgr8};
  RasterPixelMode pm = modes[mode & 3];
  bool aa = mode & 4;
  RasterBitmap bitmap(kPage, kPage, 1, pm, (mode & 8) != 0, true);
  Rasterizer r(&bitmap, aa, (const RasterHalftoneParams*)nullptr, nullptr);
  const RasterPixelColor grey = {90, 120, 200};
  r.clear(grey);
  r.setFillColor(grey);
  if (mode & 16) r.state->fillAlpha = 0.5;
  if (mode & 32) r.clipToRect(in.number(), in.number(), in.number(), in.number());
  if (mode & 64) {
    RasterVectorPath clip;
    clip.moveTo(in.number(), in.number());
    clip.lineTo(in.number(), in.number());
    clip.lineTo(in.number(), in.number());
    clip.close(false);
    r.clipToPath(clip, 0);
  }
  // The six numbers also serve as offsets, sizes, line width and curve tolerance-like arguments in
  // the cases that draw no image.
  double mat[6];
  for (double& v : mat) v = in.number();
  // Both sides are 1 to 48, never zero, which keeps every w * h buffer below at 2304 pixels or
  // fewer.
  int w = 1 + in.byte() % 48, h = 1 + in.byte() % 48;
  uint8_t what = in.byte();
  // Must follow the header reads, or the samples would repeat header bytes. It is a copy, so
  // drawing rows does not move the reader.
  Rows rows{in.p, in.n, 1, w};
  // The remainder picks the case while single bits of the same byte pick its options: 8 means case
  // 2 with bit 3 set.
  switch (what % 6) {
    case 0:
      r.fillImageMask(Rows::mask, &rows, w, h, mat, what & 8);
      break;
    case 1: {
      RasterPixelMode src = (what & 8) ? rgb8 : (pm == bgr8 ? bgr8 : (pm == rgb8 ? rgb8 : mono8));
      // Set before drawing, because Rows::image sizes each copy by it.
      rows.comps = rasterComponents(src);
      r.drawImage(Rows::image, &rows, src, what & 16, w, h, mat);
      break;
    }
    case 2: {
      std::vector<unsigned char> glyph(in.p, in.p + in.n);
      // Cuts the samples or pads them with zeros to one byte per pixel, so the glyph never points
      // at too short a buffer.
      glyph.resize((size_t)w * h);
      RasterGlyphImage g = {toInt(mat[0]), toInt(mat[1]), w, h, (what & 8) != 0, glyph.data(), false};
      r.paintGlyphBitmap(toInt(mat[4]), toInt(mat[5]), &g);
      break;
    }
    case 3: {
      RasterVectorPath path;
      path.moveTo(mat[0], mat[1]);
      // At most 16 lines, with coordinates from -8 to 247, so paths cross the 40-pixel page's
      // edges.
      for (size_t i = 0; i + 1 < in.n && i < 32; i += 2) path.lineTo(in.p[i] - 8, in.p[i + 1] - 8);
      if (what & 8) path.close(false);
      r.state->lineCap = (what >> 4) % 3;
      r.state->lineJoin = (what >> 6) % 3;
      r.state->strokeAdjust = what & 16;
      r.state->lineWidth = mat[2];
      std::unique_ptr<RasterVectorPath> outline(r.buildStrokeOutline(&path, mat[3]));
      r.fill(outline.get(), false);
      break;
    }
    case 4: {
      RasterBitmap src(w, h, 1, pm, what & 8, true);
      // Filled by rowSize, since a row's byte count depends on the pixel mode; alpha is one byte
      // per pixel and may be absent.
      memset(src.data, 0x5A, (size_t)src.rowSize * h);
      if (src.alpha) memset(src.alpha, 0xA5, (size_t)w * h);
      r.compositeBitmap(&src, toInt(mat[4]), toInt(mat[5]), toInt(mat[0]), toInt(mat[1]), what & 16);
      r.copyBitmapRegion(&src, toInt(mat[2]), toInt(mat[3]), toInt(mat[0]), toInt(mat[1]));
      r.compositeOverPaper(grey);
      break;
    }
    default: {
      ImagePlacement p;
      // The rest of this case reads p, so it runs only when a placement was computed.
      if (r.computeImagePlacement(mat, p) != rasterOk) break;
      (void)r.isImageVisible(mat);
      // Three colour bytes per pixel, then one alpha byte: 48 by 48 gives 6912 + 2304 bytes. Job
      // borrows this memory, so the vector must outlive the call.
      std::vector<unsigned char> window((size_t)w * h * 3 + (size_t)w * h, 0x33);
      RasterImageWindowJob job;
      memset(&job, 0, sizeof job);
      job.buf = window.data();
      job.alpha = (what & 8) ? window.data() + (size_t)w * h * 3 : nullptr;
      job.bw = w;
      job.bh = h;
      job.nComps = pm == mono8 || pm == mono1 ? 1 : 3;
      job.xs0 = in.byte() % 8;
      job.ys0 = in.byte() % 8;
      // The whole image ends exactly where the window does: w 48 at offset 7 gives 55.
      job.tw = w + job.xs0;
      job.th = h + job.ys0;
      job.placement = p;
      memcpy(job.mat, mat, sizeof mat);
      job.x0c = p.xMin;
      job.y0c = p.yMin;
      job.x1c = p.xMax;
      job.y1c = p.yMax;
      job.clipInside = what & 16;
      job.interp = what & 32;
      job.nearest = what & 64;
      job.withShape = true;
      // Shifted values 0 to 3 wrap to 0, 1, 2, 0, so the cast stays within three outputs.
      job.output = (RasterImageOutput)((what >> 6) % 3);
      r.placeImageWindow(job);
      int u0, u1, v0, v1;
      Rasterizer::sourceRectOfDeviceRect(mat, p.xMin - p.tx, p.xMax - p.tx, p.yMin - p.ty, p.yMax - p.ty,
                                         p.scaledWidth, p.scaledHeight, w, h, u0, u1, v0, v1);
      break;
    }
  }
  return 0;
}
