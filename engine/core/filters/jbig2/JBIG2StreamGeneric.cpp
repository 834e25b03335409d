// The generic and refinement decoding procedures of the JBIG2 filter, and the context-table
// housekeeping they share with the dictionaries.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2Stream.h"

namespace {
const int genericContextBits[4] = {16, 13, 10, 10};
const int refinementContextBits[2] = {13, 10};
// The context of a row's typical-prediction bit, one per template, as encoders write it. For
// template 1 it is 0x0040 (the reference pixel right of the current one alone), not 0x0080:
// other decoders read it so, also in streams where both are busy pixel contexts.
const unsigned refinementTpContext[2] = {0x0100, 0x0040};

inline unsigned rowPixel(const uint8_t* row, int x, int width) {
  if (!row || x < 0 || x >= width) return 0;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

void resetTable(JBIG2ArithContexts*& table, int count, const JBIG2ArithContexts* previous) {
  if (previous && previous->getCount() == count) {
    if (table->getCount() == count) {
      table->copyFrom(previous);
    } else {
      delete table;
      table = previous->copy();
    }
  } else if (table->getCount() == count) {
    table->reset();
  } else {
    delete table;
    table = new JBIG2ArithContexts(count);
  }
}
}  // namespace

void JBIG2Stream::resetGenericContexts(int templ, const JBIG2ArithContexts* previous) {
  resetTable(genericContexts, 1 << genericContextBits[templ & 3], previous);
}

void JBIG2Stream::resetRefinementContexts(int templ, const JBIG2ArithContexts* previous) {
  resetTable(refinementContexts, 1 << refinementContextBits[templ & 1], previous);
}

void JBIG2Stream::resetIntegerContexts(unsigned codeLength) {
  JBIG2ArithContexts* integerTables[] = {iadh, iadw,  iaex,  iaai,  iadt,  iait, iafs,
                                         iads, iardx, iardy, iardw, iardh, iari};
  for (JBIG2ArithContexts* table : integerTables) table->reset();
  int count = 1 << (codeLength + 1);
  if (iaid->getCount() == count) {
    iaid->reset();
  } else {
    delete iaid;
    iaid = new JBIG2ArithContexts(count);
  }
}

JBIG2Bitmap* JBIG2Stream::decodeGenericBitmap(bool mmr, int width, int height, int templ, bool tpgdon,
                                              bool useSkip, const JBIG2Bitmap* skip, const int* atx,
                                              const int* aty, long long mmrDataLength) {
  JBIG2Bitmap* bitmap = JBIG2Bitmap::create(0, width, height);
  if (!bitmap) return nullptr;
  if (mmr)
    decodeGenericMMR(bitmap, mmrDataLength);
  else
    decodeGenericArith(bitmap, templ & 3, tpgdon, useSkip, skip, atx, aty);
  return bitmap;
}

namespace {
// The context of template T from the windows over the rows y (x - 1 .. x - 4 at bits 0..3),
// y - 1 (x + 3 .. x - 3 at bits 0..6) and y - 2 (x + 2 .. x - 2 at bits 0..4).
template <int T>
inline unsigned fixedContext(unsigned w0, unsigned w1, unsigned w2) {
  if (T == 0) return (w0 & 0xF) | (((w1 >> 1) & 0x1F) << 5) | (((w2 >> 1) & 7) << 12);
  if (T == 1) return (w0 & 7) | (((w1 >> 1) & 0x1F) << 4) | ((w2 & 0xF) << 9);
  if (T == 2) return (w0 & 3) | (((w1 >> 2) & 0xF) << 3) | (((w2 >> 1) & 7) << 7);
  return (w0 & 0xF) | (((w1 >> 2) & 0x1F) << 5);
}

// The adaptive pixels at their nominal places (those of the template's definition, where
// encoders nearly always leave them), from the windows of the rows above: template 0's
// (3, -1), (-3, -1), (2, -2) and (-2, -2), template 1's (3, -1), templates 2's and 3's (2, -1).
template <int T>
inline unsigned nominalAtContext(unsigned w1, unsigned w2) {
  if (T == 0) return ((w1 & 1) << 4) | (((w1 >> 6) & 1) << 10) | ((w2 & 1) << 11) | (((w2 >> 4) & 1) << 15);
  if (T == 1) return (w1 & 1) << 3;
  if (T == 2) return ((w1 >> 1) & 1) << 2;
  return ((w1 >> 1) & 1) << 4;
}

bool atPixelsAreNominal(int templ, const int* atx, const int* aty) {
  static const int nominal[4][8] = {{3, -1, -3, -1, 2, -2, -2, -2}, {3, -1}, {2, -1}, {2, -1}};
  const int count = templ == 0 ? 4 : 1;
  for (int i = 0; i < count; ++i) {
    if (atx[i] != nominal[templ][2 * i] || aty[i] != nominal[templ][2 * i + 1]) return false;
  }
  return true;
}

struct GenericRows {
  JBIG2Bitmap* bitmap;
  JBIG2ArithDecoder* decoder;
  JBIG2ArithContexts* contexts;
  bool tpgdon, useSkip;
  const JBIG2Bitmap* skip;
  const int *atx, *aty;
};

template <int T, bool NominalAt>
void decodeGenericRows(const GenericRows& g) {
  JBIG2Bitmap* bitmap = g.bitmap;
  const int width = bitmap->getWidth(), height = bitmap->getHeight(), line = bitmap->getLine();
  uint8_t* data = bitmap->getData();
  constexpr int atCount = T == 0 ? 4 : 1;
  static const int atBit[4][4] = {{4, 10, 11, 15}, {3, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}};
  // Where each AT pixel comes from: one of the windows (0: row y, 1: y - 1, 2: y - 2) when it
  // lies in them, else the bitmap itself (3).
  int atSource[4] = {3, 3, 3, 3}, atShift[4] = {0, 0, 0, 0};
  bool allInWindows = true;
  for (int i = 0; i < atCount; ++i) {
    int ax = g.atx[i], ay = g.aty[i];
    if (ay == -1 && ax >= -3 && ax <= 3)
      atSource[i] = 1, atShift[i] = 3 - ax;
    else if (ay == -2 && ax >= -2 && ax <= 2)
      atSource[i] = 2, atShift[i] = 2 - ax;
    else if (ay == 0 && ax >= -4 && ax <= -1)
      atSource[i] = 0, atShift[i] = -ax - 1;
    else
      allInWindows = false;
  }
  // Copies of the two rows above, zero above the bitmap, right of the width and in two spare
  // bytes, so that the windows read ahead without a test per pixel.
  std::vector<uint8_t> above1((size_t)line + 2, 0), above2((size_t)line + 2, 0);
  auto copyAbove = [&](std::vector<uint8_t>& to, const uint8_t* from) {
    if (!from) return;
    memcpy(to.data(), from, (size_t)((width + 7) >> 3));
    if (width & 7) to[(size_t)(width >> 3)] &= (uint8_t)(0xFF00u >> (width & 7));
  };
  auto pixel = [](const uint8_t* row, int x) -> unsigned { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
  // Read once here, not again after every byte stored into the bitmap.
  JBIG2ArithDecoder* const decoder = g.decoder;
  JBIG2ArithContexts* const contexts = g.contexts;
  const bool useSkip = g.useSkip;
  const JBIG2Bitmap* const skip = g.skip;
  const unsigned tpContext = T == 0 ? 0x9B25 : T == 1 ? 0x0795 : T == 2 ? 0x00E5 : 0x0195;
  bool ltp = false;
  // The drawing is asked every 16 rows: rows of a page-size region take a second together.
  for (int y = 0; y < height && !decoder->streamFillSpent() && !((y & 15) == 15 && decodingAborted()); ++y) {
    uint8_t* row = data + (size_t)y * line;
    if (g.tpgdon) {
      if (decoder->decodeBit(tpContext, contexts)) ltp = !ltp;
      if (ltp) {
        if (y > 0) memcpy(row, row - line, line);
        continue;
      }
    }
    std::fill(above1.begin(), above1.end(), 0);
    std::fill(above2.begin(), above2.end(), 0);
    copyAbove(above1, y >= 1 ? row - line : nullptr);
    copyAbove(above2, y >= 2 ? row - 2 * line : nullptr);
    const uint8_t* r1 = above1.data();
    const uint8_t* r2 = above2.data();
    unsigned w1 = (pixel(r1, 0) << 3) | (pixel(r1, 1) << 2) | (pixel(r1, 2) << 1) | pixel(r1, 3);
    unsigned w2 = (pixel(r2, 0) << 2) | (pixel(r2, 1) << 1) | pixel(r2, 2);
    unsigned w0 = 0;
    // The pixels of x's byte decoded so far, the last at bit 0.
    unsigned out = 0;
    // Sixteen pixels of each row above from the byte of x on, shifted left once a pixel: the
    // windows' next pixels (x + 4 above at bit 11, x + 3 two above at bit 12) come from them
    // without indexing.
    unsigned ahead1 = 0, ahead2 = 0;
    for (int x = 0; x < width; ++x) {
      if ((x & 0xFFF) == 0xFFF && decoder->streamFillSpent()) break;  // very long rows
      if ((x & 7) == 0) {
        ahead1 = (unsigned)r1[x >> 3] << 8 | r1[(x >> 3) + 1];
        ahead2 = (unsigned)r2[x >> 3] << 8 | r2[(x >> 3) + 1];
      }
      unsigned bit = 0;
      if (!(useSkip && skip->pixelAt(x, y))) {
        unsigned cx = fixedContext<T>(w0, w1, w2);
        if (NominalAt) {
          cx |= nominalAtContext<T>(w1, w2);
        } else if (allInWindows) {
          const unsigned regs[3] = {w0, w1, w2};
          for (int i = 0; i < atCount; ++i) cx |= ((regs[atSource[i]] >> atShift[i]) & 1) << atBit[T][i];
        } else {
          for (int i = 0; i < atCount; ++i) {
            unsigned p;
            switch (atSource[i]) {
              case 0:
                p = (w0 >> atShift[i]) & 1;
                break;
              case 1:
                p = (w1 >> atShift[i]) & 1;
                break;
              case 2:
                p = (w2 >> atShift[i]) & 1;
                break;
              default:
                // Pixels at or right of x in this row are not decoded yet: the partly
                // filled byte is still in out, the bitmap holds zeros there.
                p = (unsigned)bitmap->pixelAt(x + g.atx[i], y + g.aty[i]);
                if (g.aty[i] == 0 && g.atx[i] < 0 && ((x + g.atx[i]) >> 3) == (x >> 3) && x + g.atx[i] >= 0)
                  p = (out >> (-g.atx[i] - 1)) & 1;
                break;
            }
            cx |= p << atBit[T][i];
          }
        }
        bit = (unsigned)decoder->decodeBit(cx, contexts);
      }
      out = (out << 1) | bit;
      if ((x & 7) == 7) {
        row[x >> 3] = (uint8_t)out;
        out = 0;
      }
      w0 = (w0 << 1) | bit;
      w1 = (w1 << 1) | ((ahead1 >> 11) & 1);
      w2 = (w2 << 1) | ((ahead2 >> 12) & 1);
      ahead1 <<= 1;
      ahead2 <<= 1;
    }
    if ((width & 7) && !decoder->streamFillSpent())
      row[(width - 1) >> 3] = (uint8_t)(out << (8 - (width & 7)));
  }
}
}  // namespace

void JBIG2Stream::decodeGenericArith(JBIG2Bitmap* bitmap, int templ, bool tpgdon, bool useSkip,
                                     const JBIG2Bitmap* skip, const int* atx, const int* aty) {
  GenericRows g{bitmap, &arithDecoder, genericContexts, tpgdon, useSkip, skip, atx, aty};
  const bool nominal = atPixelsAreNominal(templ & 3, atx, aty);
  switch (templ) {
    case 0:
      nominal ? decodeGenericRows<0, true>(g) : decodeGenericRows<0, false>(g);
      break;
    case 1:
      nominal ? decodeGenericRows<1, true>(g) : decodeGenericRows<1, false>(g);
      break;
    case 2:
      nominal ? decodeGenericRows<2, true>(g) : decodeGenericRows<2, false>(g);
      break;
    default:
      nominal ? decodeGenericRows<3, true>(g) : decodeGenericRows<3, false>(g);
      break;
  }
}

void JBIG2Stream::decodeGenericMMR(JBIG2Bitmap* bitmap, long long mmrDataLength) {
  const int width = bitmap->getWidth(), height = bitmap->getHeight(), line = bitmap->getLine();
  uint8_t* data = bitmap->getData();
  mmrReader.restart();
  // Changing elements of the row above and of the current row. They grow with the codes
  // read (every element takes at least one bit), not with the width.
  std::vector<int> reference, coding;
  int refCount = 0;
  for (int y = 0; y < height && !((y & 15) == 15 && decodingAborted()); ++y) {
    coding.clear();
    int a0 = -1, colour = 0, i0 = 0;
    auto addElement = [&](int a) {
      if (a > width) {
        reportError(errSyntaxError, getPos(), "JBIG2 MMR row is wrong length ({0:d})", a);
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        a = width;
      }
      if (!coding.empty() && a < coding.back()) a = coding.back();
      coding.push_back(a);
      return a;
    };
    while (a0 < width) {
      while (i0 < refCount && reference[i0] <= a0) ++i0;
      int b1i = i0 + (((i0 & 1) != colour) ? 1 : 0);
      int b1 = b1i < refCount ? reference[b1i] : width;
      int b2 = b1i + 1 < refCount ? reference[b1i + 1] : width;
      int code = mmrReader.next2DCode();
      if (code < 0) break;
      if (code == 0) {
        a0 = b2;
      } else if (code == 1) {
        int start = a0 < 0 ? 0 : a0;
        long long runs[2] = {0, 0};
        for (int r = 0; r < 2; ++r) {
          int c;
          do {
            c = ((colour ^ r) == 0) ? mmrReader.nextWhiteRun() : mmrReader.nextBlackRun();
            if (runs[r] < 0x7FFFFFFF) runs[r] += c;
          } while (c >= 64);
        }
        long long a1 = start + runs[0];
        long long a2 = a1 + runs[1];
        int e1 = addElement(a1 > width + 1LL ? width + 1 : (int)a1);
        int e2 = addElement(a2 > width + 1LL ? width + 1 : (int)a2);
        (void)e1;
        a0 = e2;
      } else if (code >= 2 && code <= 8) {
        static const int offsets[9] = {0, 0, 0, 1, -1, 2, -2, 3, -3};
        int a1 = b1 + offsets[code];
        if (a1 < 0) {
          reportError(errSyntaxError, getPos(), "Invalid JBIG2 MMR code");
          setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
          a1 = 0;
        }
        a0 = addElement(a1);
        colour ^= 1;
      } else {
        reportError(errSyntaxError, getPos(), "Illegal code in JBIG2 MMR bitmap data");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        break;
      }
    }
    // Black runs between element pairs.
    uint8_t* row = data + (size_t)y * line;
    const int n = (int)coding.size();
    for (int k = 0; k < n; k += 2) {
      int from = coding[k], to = k + 1 < n ? coding[k + 1] : width;
      if (to > width) to = width;
      if (from >= to) continue;
      int first = from >> 3, last = (to - 1) >> 3;
      uint8_t firstMask = (uint8_t)(0xFF >> (from & 7)), lastMask = (uint8_t)(0xFF << (7 - ((to - 1) & 7)));
      if (first == last) {
        row[first] |= (uint8_t)(firstMask & lastMask);
      } else {
        row[first] |= firstMask;
        if (last - first > 1) memset(row + first + 1, 0xFF, (size_t)(last - first - 1));
        row[last] |= lastMask;
      }
    }
    reference.swap(coding);
    refCount = n;
  }
  if (mmrDataLength >= 0) {
    mmrReader.skipTo(mmrDataLength > 0xFFFFFFFFLL ? 0xFFFFFFFFu : (unsigned)mmrDataLength);
  } else if (mmrReader.peek24() != 0x001001) {
    reportError(errSyntaxError, getPos(), "Missing EOFB in JBIG2 MMR bitmap data");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
  }
}

JBIG2Bitmap* JBIG2Stream::decodeRefinementBitmap(int width, int height, int templ, bool tpgron,
                                                 const JBIG2Bitmap* reference, int dx, int dy, const int* atx,
                                                 const int* aty) {
  JBIG2Bitmap* bitmap = JBIG2Bitmap::create(0, width, height);
  if (!bitmap) return nullptr;
  templ &= 1;
  uint8_t* data = bitmap->getData();
  const int line = bitmap->getLine();
  const int refWidth = reference->getWidth(), refHeight = reference->getHeight();
  const uint8_t* refData = reference->getData();
  const int refLine = reference->getLine();
  auto refRow = [&](long long ry) -> const uint8_t* {
    return ry < 0 || ry >= refHeight ? nullptr : refData + (size_t)ry * refLine;
  };
  JBIG2ArithContexts* contexts = refinementContexts;
  bool ltp = false;
  for (int y = 0; y < height && !arithDecoder.exhausted() && !((y & 15) == 15 && decodingAborted()); ++y) {
    if (tpgron && arithDecoder.decodeBit(refinementTpContext[templ], contexts)) ltp = !ltp;
    uint8_t* row = data + (size_t)y * line;
    const uint8_t* row1 = y > 0 ? row - line : nullptr;
    long long ry = (long long)y - dy;
    const uint8_t* rr0 = refRow(ry - 1);
    const uint8_t* rr1 = refRow(ry);
    const uint8_t* rr2 = refRow(ry + 1);
    // Windows with x + 1 at bit 0: the row above in the bitmap, and the three reference rows
    // around the reference pixel.
    long long rx = -(long long)dx;  // reference column of x = 0
    auto refPixel = [&](const uint8_t* r, long long x) -> unsigned {
      if (x < 0 || x >= refWidth) return 0;
      return rowPixel(r, (int)x, refWidth);
    };
    unsigned c1 = (rowPixel(row1, 0, width) << 1) | rowPixel(row1, 1, width);
    unsigned r0 = (refPixel(rr0, rx - 1) << 2) | (refPixel(rr0, rx) << 1) | refPixel(rr0, rx + 1);
    unsigned r1 = (refPixel(rr1, rx - 1) << 2) | (refPixel(rr1, rx) << 1) | refPixel(rr1, rx + 1);
    unsigned r2 = (refPixel(rr2, rx - 1) << 2) | (refPixel(rr2, rx) << 1) | refPixel(rr2, rx + 1);
    unsigned w0 = 0;
    for (int x = 0; x < width; ++x, ++rx) {
      if ((x & 0xFFF) == 0xFFF && arithDecoder.exhausted()) break;  // very long rows
      unsigned bit;
      bool predicted = false;
      if (ltp) {
        unsigned all = (r0 & 7) | ((r1 & 7) << 3) | ((r2 & 7) << 6);
        if (all == 0)
          bit = 0, predicted = true;
        else if (all == 0x1FF)
          bit = 1, predicted = true;
      }
      if (!predicted) {
        unsigned cx;
        if (templ == 0) {
          unsigned a1 = (unsigned)bitmap->pixelAt(x + atx[0], y + aty[0]);
          unsigned a2 = refPixel(refRow(ry + aty[1]), rx + atx[1]);
          cx = (w0 & 1) | ((c1 & 3) << 1) | (a1 << 3) | ((r2 & 7) << 4) | ((r1 & 7) << 7) | ((r0 & 3) << 10) |
               (a2 << 12);
        } else {
          cx = (w0 & 1) | ((c1 & 7) << 1) | ((r2 & 3) << 4) | ((r1 & 7) << 6) | (((r0 >> 1) & 1) << 9);
        }
        bit = (unsigned)arithDecoder.decodeBit(cx, contexts);
      }
      if (bit) row[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      w0 = (w0 << 1) | bit;
      c1 = (c1 << 1) | rowPixel(row1, x + 2, width);
      r0 = (r0 << 1) | refPixel(rr0, rx + 2);
      r1 = (r1 << 1) | refPixel(rr1, rx + 2);
      r2 = (r2 << 1) | refPixel(rr2, rx + 2);
    }
  }
  return bitmap;
}
