// Generic, refinement and halftone regions, and pattern dictionaries.
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2CodeLength.h"
#include "engine/core/filters/jbig2/JBIG2PatternDict.h"
#include "engine/core/filters/jbig2/JBIG2Stream.h"

namespace {
// The most patterns a pattern dictionary may hold and the most grid cells a halftone region
// may have: far beyond real halftones, and small enough that their arrays stay bounded.
const uint32_t maxPatterns = 1u << 20;
const long long maxGridCells = 1LL << 25;

}  // namespace

// Takes the fields in stream order: region info, flags, adaptive pixels when there are any, then
// the coded bitmap. Each early return leaves both the page and the stored segments as they were,
// because output happens only after the whole bitmap has been decoded.
void JBIG2Stream::onGenericRegion(uint32_t number, bool immediate, uint32_t length) {
  uint32_t w, h;
  int x, y;
  unsigned extOp, flags;
  if (!readRegionInfo(&w, &h, &x, &y, &extOp)) return;
  if (w == 0 || h == 0 || !JBIG2Bitmap::validSize(w, h)) {
    reportError(errSyntaxError, getPos(), "Bad bitmap size in JBIG2 generic region segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  if (!readU8(&flags)) {
    reportEof();
    return;
  }
  // Bit 0 picks MMR coding, bits 1 and 2 the template, bit 3 typical prediction. Flags of 0x0C,
  // for instance, give mmr 0, templ 2 and tpgdon 1.
  bool mmr = flags & 1, tpgdon = (flags >> 3) & 1;
  int templ = (flags >> 1) & 3;
  int atx[4] = {0, 0, 0, 0}, aty[4] = {0, 0, 0, 0};
  if (!mmr) {
    // Template 0 has four adaptive pixels and the other templates have one. Entries that are not
    // read stay at zero.
    int n = templ == 0 ? 4 : 1;
    for (int i = 0; i < n; ++i) {
      if (!readS8(&atx[i]) || !readS8(&aty[i])) {
        reportEof();
        return;
      }
    }
    // The coded data starts right after the adaptive pixel bytes, so the decoder may be started
    // only once they have been read.
    resetGenericContexts(templ, nullptr);
    startArithDecoder();
  }
  // The 18 bytes are the 17 of region info plus the flags byte; an MMR region has no adaptive
  // pixel bytes. A length of 118 therefore leaves 100 bytes of data. An unknown length becomes -1,
  // so a length too short for the header is raised to 0 to keep it from looking unknown.
  long long mmrLength = length == 0xFFFFFFFFu ? -1 : (long long)length - 18;
  if (mmrLength < 0 && length != 0xFFFFFFFFu) mmrLength = 0;
  JBIG2Bitmap* bitmap =
      decodeGenericBitmap(mmr, (int)w, (int)h, templ, tpgdon, false, nullptr, atx, aty, mmrLength);
  if (!bitmap) {
    reportError(errSyntaxError, getPos(), "Bad bitmap size in JBIG2 generic region segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  if (immediate) {
    composeIntoPage(bitmap, x, y, extOp);
    delete bitmap;
    // A segment of unknown length ends with a four-byte row count after its data. Reading it moves
    // the stream past the segment.
    if (length == 0xFFFFFFFFu) {
      uint32_t rows;
      readU32(&rows);
    }
  } else {
    bitmap->setNumber(number);
    storeSegment(bitmap);
  }
}

// Refines either the one bitmap segment it refers to or, without a reference, the part of the page
// that the region covers. The result is then drawn or stored in the same way as a generic region.
void JBIG2Stream::onRefinementRegion(uint32_t number, bool immediate, const uint32_t* refs, unsigned nRefs) {
  uint32_t w, h;
  int x, y;
  unsigned extOp, flags;
  if (!readRegionInfo(&w, &h, &x, &y, &extOp)) return;
  if (w == 0 || h == 0 || !JBIG2Bitmap::validSize(w, h)) {
    reportError(errSyntaxError, getPos(), "Bad size in JBIG2 generic refinement region segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  if (!readU8(&flags)) {
    reportEof();
    return;
  }
  int templ = flags & 1;
  bool tpgron = (flags >> 1) & 1;
  int atx[2] = {0, 0}, aty[2] = {0, 0};
  if (templ == 0) {
    for (int i = 0; i < 2; ++i) {
      if (!readS8(&atx[i]) || !readS8(&aty[i])) {
        reportEof();
        return;
      }
    }
  }
  // This has to come before the page is cut below, so that the rows the region covers exist. The
  // sum is taken in 64 bits because y can be negative: y = -20 with h = 10 gives -10, where 32-bit
  // unsigned arithmetic would give 4294967286.
  if (nRefs == 0 || immediate) growPageFor((long long)y + h);
  if (nRefs > 1) {
    reportError(errSyntaxError, getPos(), "Bad reference in JBIG2 generic refinement segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  JBIG2Bitmap* reference;
  JBIG2Bitmap* cutOut = nullptr;
  if (nRefs == 1) {
    JBIG2Segment* segment = lookupSegment(refs[0]);
    // The kind is checked before the cast, since a segment number may belong to a dictionary or a
    // code table.
    if (!segment || segment->segmentKind() != jbig2SegmentBitmap) {
      reportError(errSyntaxError, getPos(), "Bad bitmap reference in JBIG2 generic refinement segment");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }
    reference = (JBIG2Bitmap*)segment;
  } else {
    // The cut-out has the region's own origin and size, which is why the refinement below runs
    // with offsets 0, 0. It belongs to this method and is deleted at the end.
    cutOut = pageBitmap->extract(x, y, (int)w, (int)h);
    if (!cutOut) {
      reportError(errSyntaxError, getPos(), "Bad size in JBIG2 generic refinement region segment");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }
    reference = cutOut;
  }
  resetRefinementContexts(templ, nullptr);
  startArithDecoder();
  JBIG2Bitmap* bitmap = decodeRefinementBitmap((int)w, (int)h, templ, tpgron, reference, 0, 0, atx, aty);
  if (bitmap) {
    if (immediate) {
      composeIntoPage(bitmap, x, y, extOp);
      delete bitmap;
    } else {
      bitmap->setNumber(number);
      storeSegment(bitmap);
    }
  }
  // The referred bitmap is used up by the refinement. It can be dropped only now, because
  // reference pointed into it during decoding.
  if (nRefs == 1) dropSegment(refs[0]);
  delete cutOut;
}

// All patterns are coded side by side in one wide bitmap, which is decoded once and then cut into
// strips of equal width. A pattern's position in the dictionary is the gray value that selects it
// in a halftone region.
void JBIG2Stream::onPatternDictionary(uint32_t number, uint32_t length) {
  unsigned flags, patternWidth, patternHeight;
  uint32_t grayMax;
  if (!readU8(&flags) || !readU8(&patternWidth) || !readU8(&patternHeight) || !readU32(&grayMax)) {
    reportEof();
    return;
  }
  // Widened before adding, as a grayMax of 0xFFFFFFFF would wrap to a count of 0 in 32 bits. A
  // grayMax of 15 means 16 patterns.
  unsigned long long count = (unsigned long long)grayMax + 1;
  if (patternWidth == 0 || patternHeight == 0 || count > maxPatterns ||
      !JBIG2Bitmap::validSize((long long)count * patternWidth, patternHeight)) {
    reportError(errSyntaxError, getPos(), "Bad size in JBIG2 pattern dictionary segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  bool mmr = flags & 1;
  int templ = (flags >> 1) & 3;
  if (!mmr) {
    resetGenericContexts(templ, nullptr);
    startArithDecoder();
  }
  // These positions are fixed and not read from the segment. The first one looks one pattern width
  // to the left, at the same pixel of the previous pattern.
  int atx[4] = {-(int)patternWidth, -3, 2, -2}, aty[4] = {0, -1, -2, -2};
  // Seven header bytes come before the data: one each for flags, width and height, and four for
  // grayMax.
  long long mmrLength = length < 7 ? 0 : (long long)length - 7;
  JBIG2Bitmap* collective = decodeGenericBitmap(mmr, (int)(count * patternWidth), (int)patternHeight, templ,
                                                false, false, nullptr, atx, aty, mmrLength);
  if (!collective) {
    reportError(errSyntaxError, getPos(), "Bad size in JBIG2 pattern dictionary segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  JBIG2PatternDict* dict = new JBIG2PatternDict(number);
  // Pattern i starts at column i * patternWidth, so with a width of 8 pattern 3 covers columns 24
  // to 31.
  for (unsigned long long i = 0; i < count; ++i) {
    JBIG2Bitmap* pattern =
        collective->extract((int)(i * patternWidth), 0, (int)patternWidth, (int)patternHeight);
    if (!pattern) {
      reportError(errSyntaxError, getPos(), "Bad size in JBIG2 pattern dictionary segment");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      delete dict;
      delete collective;
      return;
    }
    dict->bitmaps.push_back(pattern);
  }
  delete collective;
  storeSegment(dict);
}

// Decodes a grid of gray values bit plane by bit plane, then draws for each visible cell the
// pattern its value selects. Grid positions are in 1/256 pixel, and the two vector components set
// the step from cell to cell.
void JBIG2Stream::onHalftoneRegion(uint32_t number, bool immediate, const uint32_t* refs, unsigned nRefs) {
  uint32_t w, h, gridWidth, gridHeight;
  int x, y, gridX, gridY;
  unsigned extOp, flags, vectorX, vectorY;
  if (!readRegionInfo(&w, &h, &x, &y, &extOp)) return;
  if (!readU8(&flags) || !readU32(&gridWidth) || !readU32(&gridHeight) || !readS32(&gridX) ||
      !readS32(&gridY) || !readU16(&vectorX) || !readU16(&vectorY)) {
    reportEof();
    return;
  }
  if (w == 0 || h == 0 || !JBIG2Bitmap::validSize(w, h)) {
    reportError(errSyntaxError, getPos(), "Bad bitmap size in JBIG2 halftone segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  // The product is taken in 64 bits: 65536 by 65536 would come out as 0 in 32 bits and pass the
  // limit.
  if (gridWidth == 0 || gridHeight == 0 ||
      (unsigned long long)gridWidth * gridHeight > (unsigned long long)maxGridCells) {
    reportError(errSyntaxError, getPos(), "Bad grid size in JBIG2 halftone segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  // Exactly one reference is accepted; with another count segment stays null and fails the same
  // check. An empty dictionary is refused too, because bitmaps[0] supplies the cell size below.
  JBIG2Segment* segment = nRefs == 1 ? lookupSegment(refs[0]) : nullptr;
  if (!segment || segment->segmentKind() != jbig2SegmentPatternDict ||
      ((JBIG2PatternDict*)segment)->getSize() == 0) {
    reportError(errSyntaxError, getPos(), "Bad symbol dictionary reference in JBIG2 halftone segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  JBIG2PatternDict* patterns = (JBIG2PatternDict*)segment;
  bool mmr = flags & 1, enableSkip = (flags >> 3) & 1;
  int templ = (flags >> 1) & 3;
  unsigned op = (flags >> 4) & 7;
  int defaultPixel = (flags >> 7) & 1;
  const int rx = (int16_t)vectorX, ry = (int16_t)vectorY;
  const uint32_t numPatterns = patterns->getSize();
  const unsigned bpp = jbig2BitsFor(numPatterns);
  const int patternWidth = patterns->bitmaps[0]->getWidth();
  const int patternHeight = patterns->bitmaps[0]->getHeight();

  if (!mmr) {
    resetGenericContexts(templ, nullptr);
    startArithDecoder();
  }
  JBIG2Bitmap* region = JBIG2Bitmap::create(number, (int)w, (int)h);
  if (!region) {
    reportError(errSyntaxError, getPos(), "Bad bitmap size in JBIG2 halftone segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  if (defaultPixel) region->fillOne();

  // Row m and column n step at right angles to each other. With gridX = 0, rx = 2048 and ry = 0,
  // column 3 lands at 6144 >> 8 = 24.
  auto cellX = [&](long long m, long long n) { return ((long long)gridX + m * ry + n * rx) >> 8; };
  auto cellY = [&](long long m, long long n) { return ((long long)gridY + m * rx - n * ry) >> 8; };
  JBIG2Bitmap* skip = nullptr;
  if (enableSkip) {
    skip = JBIG2Bitmap::create(0, (int)gridWidth, (int)gridHeight);
    if (!skip) {
      delete region;
      reportError(errSyntaxError, getPos(), "Bad grid size in JBIG2 halftone segment");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }
    for (uint32_t m = 0; m < gridHeight; ++m) {
      for (uint32_t n = 0; n < gridWidth; ++n) {
        long long cx = cellX(m, n), cy = cellY(m, n);
        // Marks cells that lie wholly outside the region. With a pattern width of 8, cx = -8 is
        // skipped, while cx = -7 still shows one column.
        if (cx + patternWidth <= 0 || cx >= (long long)w || cy + patternHeight <= 0 || cy >= (long long)h) {
          skip->setPixelOn((int)n, (int)m);
        }
      }
    }
  }

  std::vector<uint32_t> gray((size_t)gridWidth * gridHeight, 0);
  int atx[4] = {templ <= 1 ? 3 : 2, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
  bool ok = true;
  // Planes arrive from the highest bit down. Contexts and arithmetic decoder run on from one plane
  // to the next, so neither may be reset inside this loop.
  for (unsigned plane = 0; plane < bpp && ok; ++plane) {
    JBIG2Bitmap* bits = decodeGenericBitmap(mmr, (int)gridWidth, (int)gridHeight, templ, false, enableSkip,
                                            skip, atx, aty, -1);
    if (!bits) {
      ok = false;
      break;
    }
    size_t k = 0;
    for (uint32_t m = 0; m < gridHeight; ++m) {
      for (uint32_t n = 0; n < gridWidth; ++n, ++k) {
        uint32_t previous = gray[k];
        // Undoes Gray coding: each new bit is XORed with the bit decoded before it. Plane bits 1,
        // 1, 0 build the values 1, 2 and 4.
        gray[k] = (previous << 1) | ((uint32_t)bits->pixelAt((int)n, (int)m) ^ (previous & 1));
      }
    }
    delete bits;
  }
  if (ok) {
    size_t k = 0;
    for (uint32_t m = 0; m < gridHeight && ok; ++m) {
      for (uint32_t n = 0; n < gridWidth; ++n, ++k) {
        // Skipped cells are passed over before the range check, so their gray value cannot fail
        // the region.
        if (skip && skip->pixelAt((int)n, (int)m)) continue;
        if (gray[k] >= numPatterns) {
          reportError(errSyntaxError, getPos(), "Bad gray value in JBIG2 halftone segment");
          setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
          ok = false;
          break;
        }
        long long cx = cellX(m, n), cy = cellY(m, n);
        // Keeps the casts to int in range and leaves room to add a pattern's size to the position.
        if (cx <= -0x40000000LL || cx >= 0x40000000LL || cy <= -0x40000000LL || cy >= 0x40000000LL) continue;
        region->compose(patterns->bitmaps[gray[k]], (int)cx, (int)cy, op);
      }
    }
  }
  delete skip;
  if (!ok) {
    delete region;
    return;
  }
  if (immediate) {
    composeIntoPage(region, x, y, extOp);
    delete region;
  } else {
    // The region was created with its segment number, so it needs no setNumber call here.
    storeSegment(region);
  }
}
