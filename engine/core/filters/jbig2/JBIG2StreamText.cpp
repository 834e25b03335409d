// Text regions: symbol instances placed along strips, optionally refined.
#include <algorithm>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2CodeLength.h"
#include "engine/core/filters/jbig2/JBIG2CodeTable.h"
#include "engine/core/filters/jbig2/JBIG2Stream.h"
#include "engine/core/filters/jbig2/JBIG2SymbolDict.h"
#include "engine/core/stream/MemStream.h"

// Copies up to dataSize bytes out of currentStream, runs the arithmetic decoder over that copy and
// then hands the decoder back to currentStream. A short or failed read only shortens the copy, and
// the refinement is decoded over whatever arrived. The bytes are taken directly, not through
// huffReader, so the caller restarts huffReader first. The caller owns the returned bitmap, and a
// null from decodeRefinementBitmap is passed on.
JBIG2Bitmap* JBIG2Stream::decodeSizedRefinement(uint32_t dataSize, int width, int height, int templ,
                                                const JBIG2Bitmap* reference, int dx, int dy, const int* atx,
                                                const int* aty) {
  // The size comes from the data: read in pieces and keep only what arrives, so that a size
  // far beyond the end costs nothing.
  std::vector<char> data;
  char piece[4096];
  while (data.size() < dataSize) {
    // A dataSize of 10000 is read as 4096, 4096 and 1808 bytes.
    size_t step = std::min<size_t>(dataSize - data.size(), sizeof piece);
    int got = currentStream->readBlock(piece, (int)step);
    if (got <= 0) break;
    byteCounter += (unsigned)got;
    data.insert(data.end(), piece, piece + got);
    if ((size_t)got < step) break;
  }
  PdfObject none;
  none.makeNull();
  MemStream sized(data.empty() ? nullptr : data.data(), 0, (int)data.size(), &none);
  arithDecoder.attachStream(&sized);
  // The copy holds only this refinement's data: it ends there, not with the segment.
  arithDecoder.limitBytes(~0ull);
  arithDecoder.initDecoder();
  JBIG2Bitmap* bitmap = decodeRefinementBitmap(width, height, templ, false, reference, dx, dy, atx, aty);
  // sized is a local of this method, so the decoder must let go of it before returning.
  arithDecoder.attachStream(currentStream);
  // The bytes were counted when they were copied.
  arithDecoder.resetByteCount();
  return bitmap;
}

// The outer loop walks the strips, the inner one the instances along a strip. Damaged data mostly
// ends the loops early and returns what has been placed so far. Null comes back only when the
// bitmap cannot be created or a refinement fails, and then the partly filled region is freed. The
// caller owns the result and must keep the symbols and tables in p alive during the call.
JBIG2Bitmap* JBIG2Stream::decodeTextRegionBitmap(const TextRegionParams& p) {
  JBIG2Bitmap* bitmap = JBIG2Bitmap::create(0, p.width, p.height);
  if (!bitmap) return nullptr;
  if (p.defaultPixel) bitmap->fillOne();
  // logStrips is 0 to 3, which gives strips of 1, 2, 4 or 8 lines.
  const long long strips = 1LL << p.logStrips;
  // Huffman regions use the arithmetic decoder only for refinements, each over its own data.
  const bool arithUsed = !p.huffman;
  int value;
  // Values are summed in 64 bits and kept within 32-bit range so that damaged data can only
  // misplace symbols.
  auto clamp = [](long long v) -> long long {
    return v < -0x40000000LL ? -0x40000000LL : v > 0x40000000LL ? 0x40000000LL : v;
  };
  if (p.huffman ? !huffReader.decodeValue(&value, p.dt) : !arithDecoder.decodeInteger(&value, iadt))
    return bitmap;
  // The value read before the loop is negated, unlike the per-strip deltas. With strips of 4, a
  // first value of 2 gives t = -8, and a delta of 3 for the first strip then moves it to 4.
  long long t = clamp(-(long long)value * strips);
  long long firstS = 0;
  uint32_t instances = 0;
  // Damaged data stops the region: past the end every Huffman read sees 1-bits, which decode
  // as instances (and refinements) forever.
  auto dataEnded = [&] { return arithUsed ? arithDecoder.exhausted() : huffReader.pastEnd(); };
  while (instances < p.numInstances && !dataEnded()) {
    if (p.huffman ? !huffReader.decodeValue(&value, p.dt) : !arithDecoder.decodeInteger(&value, iadt)) break;
    t = clamp(t + (long long)value * strips);
    if (p.huffman ? !huffReader.decodeValue(&value, p.fs) : !arithDecoder.decodeInteger(&value, iafs)) break;
    // A strip starts relative to the start of the strip before it, not to where that one ended:
    // deltas of 10 and 5 start strips at 10 and 15. Hence s is a running copy and firstS stays
    // untouched by the instances.
    firstS = clamp(firstS + value);
    long long s = firstS;
    for (;;) {
      if (dataEnded()) break;
      long long offset = 0;
      // With one-line strips no offset is coded, so reading one here would put every later value
      // out of step.
      if (strips > 1) {
        if (p.huffman) {
          offset = huffReader.takeBits(p.logStrips);
        } else if (arithDecoder.decodeInteger(&value, iait)) {
          offset = value;
        }
      }
      long long tt = clamp(t + offset);
      uint32_t id;
      if (!p.huffman) {
        id = arithDecoder.decodeSymbolId(p.symCodeLength, iaid);
      } else if (p.symCodeTable) {
        // A failed lookup becomes the largest id, which the range check below rejects like any
        // other bad id.
        id = huffReader.decodeValue(&value, p.symCodeTable) ? (uint32_t)value : 0xFFFFFFFFu;
      } else {
        id = huffReader.takeBits(p.symCodeLength);
      }
      // A bad id places nothing and leaves s alone, but it still counts as an instance and its
      // following delta is still read.
      if (id >= p.numSyms) {
        reportError(errSyntaxError, getPos(), "Invalid symbol number in JBIG2 text region");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      } else {
        JBIG2Bitmap* sym = p.syms[id];
        JBIG2Bitmap* refined = nullptr;
        unsigned ri = 0;
        if (p.refine) {
          if (p.huffman)
            ri = huffReader.takeBit();
          else if (arithDecoder.decodeInteger(&value, iari))
            ri = (unsigned)value;
        }
        if (ri) {
          // The deltas start at 0, so an out-of-band result from the arithmetic decoder, which
          // leaves its output alone, means no change in that field.
          int rdw = 0, rdh = 0, rdx = 0, rdy = 0, rsize = 0;
          if (p.huffman) {
            huffReader.decodeValue(&rdw, p.rdw);
            huffReader.decodeValue(&rdh, p.rdh);
            huffReader.decodeValue(&rdx, p.rdx);
            huffReader.decodeValue(&rdy, p.rdy);
            huffReader.decodeValue(&rsize, p.rsize);
            // The refinement data is read from currentStream in whole bytes, so the bit reader has
            // to leave its partly used byte first.
            huffReader.restart();
          } else {
            arithDecoder.decodeInteger(&rdw, iardw);
            arithDecoder.decodeInteger(&rdh, iardh);
            arithDecoder.decodeInteger(&rdx, iardx);
            arithDecoder.decodeInteger(&rdy, iardy);
          }
          // The size is coded as a change to the symbol's own: a 20-pixel-wide symbol with rdw =
          // -3 is refined to 17. The sum is made in 64 bits so that it cannot wrap before
          // validSize sees it.
          long long w = (long long)sym->getWidth() + rdw, h = (long long)sym->getHeight() + rdh;
          if (!JBIG2Bitmap::validSize(w, h)) {
            reportError(errSyntaxError, getPos(), "Bad refinement size in JBIG2 text region");
            setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
            delete bitmap;
            return nullptr;
          }
          // Half of the size change is added to the coded offset, and the shift rounds down: rdw =
          // -3 gives -2, so with rdx = 1 the result is -1.
          long long dx = (long long)(rdw >> 1) + rdx, dy = (long long)(rdh >> 1) + rdy;
          if (p.huffman) {
            refined = decodeSizedRefinement((uint32_t)rsize, (int)w, (int)h, p.refTemplate, sym,
                                            (int)clamp(dx), (int)clamp(dy), p.atx, p.aty);
          } else {
            refined = decodeRefinementBitmap((int)w, (int)h, p.refTemplate, false, sym, (int)clamp(dx),
                                             (int)clamp(dy), p.atx, p.aty);
          }
          if (!refined) {
            delete bitmap;
            return nullptr;
          }
          sym = refined;
        }
        // These are the distances from the first to the last column and row. A symbol 12 wide at s
        // = 30 covers 30 to 41 and leaves s at 41; a delta of 2 with sOffset 1 then starts the
        // next one at 44.
        long long w = sym->getWidth() - 1, h = sym->getHeight() - 1;
        long long x, y;
        if (!p.transposed) {
          x = s;
          // For corners 0 and 2, tt is the symbol's bottom row: with tt = 50 and 10 rows, h is 9
          // and the top row is 41. Otherwise tt is already the top row.
          y = (p.refCorner == 0 || p.refCorner == 2) ? tt - h : tt;
          s += w;
        } else {
          // When transposed, s runs down the page and tt gives a column: the left edge for corners
          // 0 and 1, the right edge for the others.
          x = (p.refCorner == 0 || p.refCorner == 1) ? tt : tt - w;
          y = s;
          s += h;
        }
        bitmap->compose(sym, (int)clamp(x), (int)clamp(y), p.combOp);
        // Only the temporary refined bitmap is freed here, and it is null for an unrefined
        // instance. The symbols in p.syms belong to their dictionaries.
        delete refined;
      }
      ++instances;
      // A value that does not decode, such as out-of-band, closes the strip. The read comes before
      // the count check, so the code after the last instance is consumed too.
      if (p.huffman ? !huffReader.decodeValue(&value, p.ds) : !arithDecoder.decodeInteger(&value, iads))
        break;
      if (instances >= p.numInstances) break;
      s = clamp(s + value + p.sOffset);
    }
  }
  return bitmap;
}

// Reads the segment header, gathers symbols and code tables from the referred segments, prepares
// the chosen decoder and has decodeTextRegionBitmap draw the region. The header fields must be
// read in this order, since some are present only for certain flags. An immediate region is
// composed into the page and freed; otherwise the bitmap gets the segment number and goes to
// storeSegment.
void JBIG2Stream::onTextRegion(uint32_t number, bool immediate, const uint32_t* refs, unsigned nRefs) {
  uint32_t w, h;
  int x, y;
  unsigned extOp, flags, huffFlags = 0;
  if (!readRegionInfo(&w, &h, &x, &y, &extOp)) return;
  if (w == 0 || h == 0 || !JBIG2Bitmap::validSize(w, h)) {
    reportError(errSyntaxError, getPos(), "Bad size in JBIG2 text region segment");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  if (!readU16(&flags)) {
    reportEof();
    return;
  }
  TextRegionParams p;
  p.huffman = flags & 1;
  p.refine = (flags >> 1) & 1;
  p.logStrips = (flags >> 2) & 3;
  p.refCorner = (flags >> 4) & 3;
  p.transposed = (flags >> 6) & 1;
  p.combOp = (flags >> 7) & 3;
  p.defaultPixel = (flags >> 9) & 1;
  p.sOffset = (flags >> 10) & 0x1F;
  // The offset is a 5-bit two's complement number: 0x0F stays 15, 0x10 becomes -16 and 0x1F
  // becomes -1.
  if (p.sOffset & 0x10) p.sOffset -= 0x20;
  p.refTemplate = (flags >> 15) & 1;
  p.atx[0] = p.aty[0] = p.atx[1] = p.aty[1] = 0;
  if (p.huffman && !readU16(&huffFlags)) {
    reportEof();
    return;
  }
  // Only template 0 carries these four signed bytes; reading them for template 1 would eat into
  // the instance count.
  if (p.refine && p.refTemplate == 0) {
    if (!readS8(&p.atx[0]) || !readS8(&p.aty[0]) || !readS8(&p.atx[1]) || !readS8(&p.aty[1])) {
      reportEof();
      return;
    }
  }
  if (!readU32(&p.numInstances)) {
    reportEof();
    return;
  }

  // p points into these vectors, so they must outlive the decoding and must not grow once p.syms
  // is set. The bitmaps themselves are borrowed from the dictionaries.
  std::vector<JBIG2Bitmap*> syms;
  std::vector<const JBIG2HuffLine*> userTables;
  for (unsigned i = 0; i < nRefs; ++i) {
    JBIG2Segment* segment = lookupSegment(refs[i]);
    if (!segment) {
      reportError(errSyntaxError, getPos(), "Invalid segment reference in JBIG2 text region");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }
    if (segment->segmentKind() == jbig2SegmentSymbolDict) {
      JBIG2SymbolDict* dict = (JBIG2SymbolDict*)segment;
      // Symbol ids follow the order of the references: after a dictionary of 10 symbols, the next
      // one starts at id 10.
      syms.insert(syms.end(), dict->bitmaps.begin(), dict->bitmaps.end());
    } else if (segment->segmentKind() == jbig2SegmentCodeTable) {
      userTables.push_back(((JBIG2CodeTable*)segment)->getTable());
    }
  }
  p.numSyms = (uint32_t)syms.size();
  p.syms = syms.data();
  p.symCodeLength = jbig2BitsFor(p.numSyms);
  if (p.numSyms <= 1) p.symCodeLength = p.huffman ? 1 : 0;
  if (p.symCodeLength > 24) {
    reportError(errSyntaxError, getPos(), "Invalid segment reference in JBIG2 text region");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  p.symCodeTable = nullptr;
  p.fs = p.ds = p.dt = p.rdw = p.rdh = p.rdx = p.rdy = p.rsize = nullptr;

  std::vector<JBIG2HuffLine> symCodes;
  if (p.huffman) {
    size_t nextUser = 0;
    bool missing = false;
    // Hands out the referred code tables in the order they were listed, so the selections below
    // must stay in this order: fs, ds, dt, rdw, rdh, rdx, rdy, rsize. Running out is only noted,
    // and checked once after the last selection.
    auto user = [&]() -> const JBIG2HuffLine* {
      if (nextUser < userTables.size()) return userTables[nextUser++];
      missing = true;
      return nullptr;
    };
    unsigned choice = huffFlags & 3;
    p.fs = choice == 0 ? jbig2StandardTable(6) : choice == 1 ? jbig2StandardTable(7) : user();
    choice = (huffFlags >> 2) & 3;
    // Choices 0 to 2 select standard tables 8 to 10 here, and 11 to 13 for dt.
    p.ds = choice < 3 ? jbig2StandardTable(8 + choice) : user();
    choice = (huffFlags >> 4) & 3;
    p.dt = choice < 3 ? jbig2StandardTable(11 + choice) : user();
    const JBIG2HuffLine** refTables[4] = {&p.rdw, &p.rdh, &p.rdx, &p.rdy};
    for (int i = 0; i < 4; ++i) {
      // The four refinement choices take two bits each from bit 6 up, so rdx, at i = 2, uses bits
      // 10 and 11.
      choice = (huffFlags >> (6 + 2 * i)) & 3;
      *refTables[i] = choice == 0 ? jbig2StandardTable(14) : choice == 1 ? jbig2StandardTable(15) : user();
    }
    p.rsize = ((huffFlags >> 14) & 1) == 0 ? jbig2StandardTable(1) : user();
    if (missing) {
      reportError(errSyntaxError, getPos(), "Missing code table in JBIG2 text region");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }

    // The symbol ID code table, itself coded with run codes.
    huffReader.restart();
    JBIG2HuffLine runCodes[36];
    // The index is stored as the line's value because assignPrefixes sorts the lines by length and
    // drops those of length 0.
    for (int i = 0; i < 35; ++i) runCodes[i] = {i, huffReader.takeBits(4), 0, 0};
    runCodes[35] = {0, 0, jbig2HuffEOT, 0};
    JBIG2HuffReader::assignPrefixes(runCodes, 35);
    // The extra entry holds the end mark that table readers stop at.
    symCodes.resize((size_t)p.numSyms + 1);
    uint32_t i = 0;
    unsigned previous = 0;
    while (i < p.numSyms) {
      int code;
      if (!huffReader.decodeValue(&code, runCodes)) {
        reportError(errSyntaxError, getPos(), "Invalid symbol code table in JBIG2 text region");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return;
      }
      unsigned length = 0, repeat = 1;
      if (code < 32) {
        length = (unsigned)code;
        previous = length;
      } else if (code == 32) {
        if (i == 0) {
          reportError(errSyntaxError, getPos(), "Invalid symbol code table in JBIG2 text region");
          setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
          return;
        }
        length = previous;
        // Repeats the previous length 3 to 6 times. The two codes below write runs of length 0,
        // meaning unused symbols: 3 to 10 of them, or 11 to 138.
        repeat = 3 + huffReader.takeBits(2);
      } else if (code == 33) {
        repeat = 3 + huffReader.takeBits(3);
      } else {
        repeat = 11 + huffReader.takeBits(7);
      }
      // A run is cut off at the last symbol: with 20 symbols and i = 15, a repeat of 11 writes
      // only 5 entries and leaves the end slot alone.
      for (unsigned k = 0; k < repeat && i < p.numSyms; ++k, ++i) {
        symCodes[i] = {(int)i, length, 0, 0};
      }
    }
    symCodes[p.numSyms] = {0, 0, jbig2HuffEOT, 0};
    JBIG2HuffReader::assignPrefixes(symCodes.data(), (int)p.numSyms);
    p.symCodeTable = symCodes.data();
    huffReader.restart();
  } else {
    resetIntegerContexts(p.symCodeLength);
    startArithDecoder();
  }
  // Done once per region: refinements of later instances go on with the statistics earlier ones
  // built up.
  if (p.refine) resetRefinementContexts(p.refTemplate, nullptr);
  p.width = (int)w;
  p.height = (int)h;
  // The count comes from the data and damaged data can decode instances forever without
  // running out of bytes: no real region places more symbols than it has pixels, nor more than
  // a million (a dense page places a few thousand).
  unsigned long long maxInstances = std::min<unsigned long long>((unsigned long long)w * h, 1u << 20);
  if (p.numInstances > maxInstances) p.numInstances = (uint32_t)maxInstances;
  JBIG2Bitmap* bitmap = decodeTextRegionBitmap(p);
  if (!bitmap) return;
  if (immediate) {
    composeIntoPage(bitmap, x, y, extOp);
    delete bitmap;
  } else {
    bitmap->setNumber(number);
    storeSegment(bitmap);
  }
}
