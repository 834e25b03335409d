// Symbol dictionaries: height classes of symbols coded one by one (generic or refined) or as
// one collective bitmap, and the export flags that pick the symbols later segments see.
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2CodeLength.h"
#include "engine/core/filters/jbig2/JBIG2CodeTable.h"
#include "engine/core/filters/jbig2/JBIG2Stream.h"
#include "engine/core/filters/jbig2/JBIG2SymbolDict.h"

namespace {
// The most symbols one dictionary may see: keeps the symbol-ID context table (2^(bits + 1)
// states) and the symbol arrays within reason whatever the header announces.
const uint32_t maxSymbols = 1u << 24;

// The new symbols decoded so far; released on every way out unless handed over.
struct NewSymbols {
  // An entry can be null while a collective bitmap is still to be cut up; deleting null does
  // nothing.
  std::vector<JBIG2Bitmap*> bitmaps;
  ~NewSymbols() {
    for (JBIG2Bitmap* bitmap : bitmaps) delete bitmap;
  }
};
}  // namespace

// Gathers the input symbols, decodes the new ones class by class, then copies the exported ones
// into a new dictionary. It returns true only once that dictionary is stored; each false return
// comes after an error has been reported.
bool JBIG2Stream::onSymbolDictionary(uint32_t number, const uint32_t* refs, unsigned nRefs) {
  unsigned flags;
  if (!readU16(&flags)) {
    reportEof();
    return false;
  }
  // The choice fields matter only with Huffman coding. Flags of 0x0015, for instance, give huffman
  // 1, refAgg 0, dhChoice 1 and dwChoice 1, which select standard tables 5 and 3 below.
  bool huffman = flags & 1, refAgg = (flags >> 1) & 1;
  unsigned dhChoice = (flags >> 2) & 3, dwChoice = (flags >> 4) & 3;
  unsigned bmSizeChoice = (flags >> 6) & 1, aggInstChoice = (flags >> 7) & 1;
  bool contextUsed = (flags >> 8) & 1, contextRetained = (flags >> 9) & 1;
  int templ = (flags >> 10) & 3, refTemplate = (flags >> 12) & 1;
  int atx[4] = {0, 0, 0, 0}, aty[4] = {0, 0, 0, 0}, ratx[2] = {0, 0}, raty[2] = {0, 0};
  // Generic adaptive pixels are present only with arithmetic coding. The refinement ones further
  // down depend on refAgg and its template alone, so they can occur with Huffman coding as well.
  if (!huffman) {
    int n = templ == 0 ? 4 : 1;
    for (int i = 0; i < n; ++i) {
      if (!readS8(&atx[i]) || !readS8(&aty[i])) {
        reportEof();
        return false;
      }
    }
  }
  if (refAgg && refTemplate == 0) {
    for (int i = 0; i < 2; ++i) {
      if (!readS8(&ratx[i]) || !readS8(&raty[i])) {
        reportEof();
        return false;
      }
    }
  }
  uint32_t numExported, numNew;
  if (!readU32(&numExported) || !readU32(&numNew)) {
    reportEof();
    return false;
  }

  // Input symbols from the referred dictionaries; code tables as user tables.
  std::vector<JBIG2Bitmap*> syms;
  std::vector<const JBIG2HuffLine*> userTables;
  // Ends up as the last symbol dictionary referred to, which is the one that supplies retained
  // contexts.
  JBIG2SymbolDict* inputDict = nullptr;
  // The order of the references fixes the symbol IDs: symbols of the first dictionary come first.
  // The pointers in syms are borrowed and must not be deleted here.
  for (unsigned i = 0; i < nRefs; ++i) {
    JBIG2Segment* segment = lookupSegment(refs[i]);
    if (!segment) continue;
    if (segment->segmentKind() == jbig2SegmentSymbolDict) {
      inputDict = (JBIG2SymbolDict*)segment;
      if ((unsigned long long)syms.size() + inputDict->getSize() > maxSymbols) {
        reportError(errSyntaxError, getPos(), "Too many input symbols in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      syms.insert(syms.end(), inputDict->bitmaps.begin(), inputDict->bitmaps.end());
    } else if (segment->segmentKind() == jbig2SegmentCodeTable) {
      userTables.push_back(((JBIG2CodeTable*)segment)->getTable());
    }
  }
  const uint32_t numInput = (uint32_t)syms.size();
  // Once this holds, numInput + numNew fits in 32 bits and the plain sums below cannot wrap.
  if ((unsigned long long)numInput + numNew > maxSymbols) {
    reportError(errSyntaxError, getPos(), "Too many input symbols in JBIG2 symbol dictionary");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return false;
  }
  // Symbol IDs are sized for all input and new symbols together, before any new one is decoded, so
  // the code length stays the same throughout the dictionary. With at most one symbol, Huffman
  // coding still spends one bit and arithmetic coding none.
  unsigned codeLength = jbig2BitsFor(numInput + numNew);
  if (numInput + numNew <= 1) codeLength = huffman ? 1 : 0;

  const JBIG2HuffLine *dhTable = nullptr, *dwTable = nullptr, *bmSizeTable = nullptr, *aggInstTable = nullptr;
  if (huffman) {
    // User tables are handed out in the order they are referred to, so the four selections below
    // must keep their order. If only the height and bitmap size choices ask for user tables,
    // height takes the first and bitmap size the second.
    size_t nextUser = 0;
    bool missing = false;
    auto user = [&]() -> const JBIG2HuffLine* {
      if (nextUser < userTables.size()) return userTables[nextUser++];
      missing = true;
      return nullptr;
    };
    dhTable = dhChoice == 0 ? jbig2StandardTable(4) : dhChoice == 1 ? jbig2StandardTable(5) : user();
    dwTable = dwChoice == 0 ? jbig2StandardTable(2) : dwChoice == 1 ? jbig2StandardTable(3) : user();
    bmSizeTable = bmSizeChoice == 0 ? jbig2StandardTable(1) : user();
    aggInstTable = aggInstChoice == 0 ? jbig2StandardTable(1) : user();
    if (missing) {
      reportError(errSyntaxError, getPos(), "Missing code table in JBIG2 symbol dictionary");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return false;
    }
  }

  if (!huffman) {
    // Starts from the statistics the last input dictionary kept if the flags ask for them;
    // otherwise null is passed.
    resetGenericContexts(templ, contextUsed && inputDict ? inputDict->genericContexts : nullptr);
    resetIntegerContexts(codeLength);
    startArithDecoder();
  } else {
    huffReader.restart();
  }
  // Applies to both codings, because refinement data is arithmetic coded even when the other
  // values use Huffman codes.
  if (refAgg) {
    resetRefinementContexts(refTemplate, contextUsed && inputDict ? inputDict->refinementContexts : nullptr);
  }

  NewSymbols created;
  std::vector<int> classWidths;
  long long height = 0;
  int value = 0;
  // Lets the rest of the method read a value without caring which coding is in use; callers pass
  // both the table and the contexts. A false result covers the out-of-band code, which ends a
  // height class.
  auto decode = [&](int* out, const JBIG2HuffLine* table, JBIG2ArithContexts* contexts) {
    return huffman ? huffReader.decodeValue(out, table) : arithDecoder.decodeInteger(out, contexts);
  };
  // Empty height classes are legal but rare; damaged data that yields nothing but them must
  // not spin forever.
  int emptyClasses = 0;
  // Past the end of the data both decoders read 1-bits, which decode as symbols forever.
  auto dataEnded = [&] { return huffman ? huffReader.pastEnd() : arithDecoder.exhausted(); };
  while (created.bitmaps.size() < numNew) {
    if (dataEnded()) {
      reportError(errSyntaxError, getPos(), "Too few symbols in JBIG2 symbol dictionary");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return false;
    }
    bool gotHeight = decode(&value, dhTable, iadh);
    // Each class codes its height as a difference from the class before: deltas 10 and 2 give
    // heights 10 and 12. The sum is kept in 64 bits so that it can be range-checked before it is
    // cast.
    height += value;
    if (!gotHeight || height <= 0 || height > 0x7FFFFFFF) {
      reportError(errSyntaxError, getPos(), "Bad delta-height value in JBIG2 symbol dictionary");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return false;
    }
    // Widths start again from zero in each class, so deltas 8, 1 and -2 give widths 8, 9 and 7.
    long long width = 0, totalWidth = 0;
    size_t firstInClass = created.bitmaps.size();
    classWidths.clear();
    for (;;) {
      if (dataEnded()) break;
      if (!decode(&value, dwTable, iadw)) break;
      // Tested after decoding and not before, because the last class still has an end code to be
      // read once all its symbols are in.
      if (created.bitmaps.size() >= numNew) {
        reportError(errSyntaxError, getPos(), "Too many symbols in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      width += value;
      if (width <= 0 || width > 0x7FFFFFFF) {
        reportError(errSyntaxError, getPos(), "Bad delta-height value in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      // In this mode only the widths are coded here and the pixels follow as one bitmap for the
      // class. Null placeholders keep the symbol count right until the cutting step fills them.
      if (huffman && !refAgg) {
        totalWidth += width;
        // The limit leaves room for adding 7 when a width is rounded up to whole bytes: 0x7FFFFFF8
        // + 7 is 0x7FFFFFFF.
        if (totalWidth > 0x7FFFFFF8LL) {
          reportError(errSyntaxError, getPos(), "Invalid height class width in JBIG2 symbol dictionary");
          setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
          return false;
        }
        classWidths.push_back((int)width);
        created.bitmaps.push_back(nullptr);
        continue;
      }
      if (!JBIG2Bitmap::validSize(width, height)) {
        reportError(errSyntaxError, getPos(), "Bad delta-height value in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      JBIG2Bitmap* symbol = nullptr;
      if (refAgg) {
        int instances;
        if (!decode(&instances, aggInstTable, iaai)) break;
        // A symbol made from a single instance is coded as one ID and an offset, without the rest
        // of a text region.
        if (instances == 1) {
          uint32_t id;
          int rdx = 0, rdy = 0, bmSize = 0;
          if (huffman) {
            id = huffReader.takeBits(codeLength);
            huffReader.decodeValue(&rdx, jbig2StandardTable(15));
            huffReader.decodeValue(&rdy, jbig2StandardTable(15));
            huffReader.decodeValue(&bmSize, jbig2StandardTable(1));
            // The refinement data starts on a byte boundary, so the reader is restarted after the
            // size and before the bitmap is decoded.
            huffReader.restart();
          } else {
            id = arithDecoder.decodeSymbolId(codeLength, iaid);
            arithDecoder.decodeInteger(&rdx, iardx);
            arithDecoder.decodeInteger(&rdy, iardy);
          }
          // A symbol may build only on input symbols and those already decoded. With 5 inputs and
          // 2 new symbols so far, IDs 0 to 6 are valid, and 6 means created.bitmaps[1].
          if (id >= numInput + created.bitmaps.size()) {
            reportError(errSyntaxError, getPos(), "Invalid symbol ID in JBIG2 symbol dictionary");
            setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
            return false;
          }
          const JBIG2Bitmap* reference = id < numInput ? syms[id] : created.bitmaps[id - numInput];
          if (huffman) {
            symbol = decodeSizedRefinement((uint32_t)bmSize, (int)width, (int)height, refTemplate, reference,
                                           rdx, rdy, ratx, raty);
          } else {
            symbol = decodeRefinementBitmap((int)width, (int)height, refTemplate, false, reference, rdx, rdy,
                                            ratx, raty);
          }
        } else {
          // Rebuilt for each symbol because the set grows as symbols are decoded. It must outlive
          // the decode call, since p.syms points into it.
          std::vector<JBIG2Bitmap*> all(syms);
          all.insert(all.end(), created.bitmaps.begin(), created.bitmaps.end());
          TextRegionParams p;
          p.huffman = huffman;
          p.refine = true;
          p.width = (int)width;
          p.height = (int)height;
          p.numInstances = (uint32_t)instances;
          // From here on most settings are constants and not read from the segment: an aggregate
          // symbol is a small text region with a fixed layout and fixed standard tables.
          p.logStrips = 0;
          p.numSyms = (uint32_t)all.size();
          p.symCodeTable = nullptr;
          // Sized for the complete dictionary, although numSyms counts only the symbols available
          // so far.
          p.symCodeLength = codeLength;
          p.syms = all.data();
          p.defaultPixel = 0;
          p.combOp = 0;
          p.transposed = false;
          p.refCorner = 1;
          p.sOffset = 0;
          p.fs = jbig2StandardTable(6);
          p.ds = jbig2StandardTable(8);
          p.dt = jbig2StandardTable(11);
          p.rdw = p.rdh = p.rdx = p.rdy = jbig2StandardTable(15);
          p.rsize = jbig2StandardTable(1);
          p.refTemplate = refTemplate;
          p.atx[0] = ratx[0], p.atx[1] = ratx[1], p.aty[0] = raty[0], p.aty[1] = raty[1];
          symbol = decodeTextRegionBitmap(p);
        }
      } else {
        // Contexts and arithmetic decoder carry over from symbol to symbol, so each symbol
        // continues the same coded data.
        symbol =
            decodeGenericBitmap(false, (int)width, (int)height, templ, false, false, nullptr, atx, aty, -1);
      }
      if (!symbol) {
        reportError(errSyntaxError, getPos(), "Bad delta-height value in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      created.bitmaps.push_back(symbol);
    }

    // Counts empty classes over the whole dictionary, not just those in a row; the 1025th one ends
    // decoding.
    if (created.bitmaps.size() == firstInClass && ++emptyClasses > 1024) {
      reportError(errSyntaxError, getPos(), "Too few symbols in JBIG2 symbol dictionary");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return false;
    }
    if (huffman && !refAgg) {
      // A class with a collective bitmap must hold at least one symbol, so the allowance for empty
      // classes does not reach this mode.
      if (totalWidth == 0) {
        reportError(errSyntaxError, getPos(), "Invalid height class width in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      int bmSize = 0;
      // The bitmap size follows the end code of the widths, and the bitmap itself starts on the
      // next byte boundary. A size of 0 means the rows are stored uncompressed.
      huffReader.decodeValue(&bmSize, bmSizeTable);
      huffReader.restart();
      if (!JBIG2Bitmap::validSize(totalWidth, height)) {
        reportError(errSyntaxError, getPos(), "Invalid height class width in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      JBIG2Bitmap* collective;
      if (bmSize == 0) {
        collective = JBIG2Bitmap::create(0, (int)totalWidth, (int)height);
        if (collective) {
          size_t bytes = (size_t)collective->getLine() * collective->getHeight();
          char* target = (char*)collective->getData();
          size_t done = 0;
          while (done < bytes) {
            // readBlock takes an int count, so larger bitmaps are read in steps of at most 2^30
            // bytes.
            int step = bytes - done > 0x40000000 ? 0x40000000 : (int)(bytes - done);
            int got = currentStream->readBlock(target + done, step);
            if (got <= 0) break;
            done += (size_t)got;
            // These bytes are taken straight from the stream, so they have to be added to the
            // counter by hand.
            byteCounter += (unsigned)got;
          }
          // If the data ends early, the remaining rows become zero and the symbols are still cut
          // out.
          for (size_t k = done; k < bytes; ++k) target[k] = 0;
        }
      } else {
        collective = decodeGenericBitmap(true, (int)totalWidth, (int)height, 0, false, false, nullptr, atx,
                                         aty, (unsigned)bmSize);
      }
      if (!collective) {
        reportError(errSyntaxError, getPos(), "Invalid height class width in JBIG2 symbol dictionary");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return false;
      }
      // Cuts the symbols out from left to right: widths 8, 9 and 7 start at columns 0, 8 and 17.
      // Each replaces its placeholder, so the order must match classWidths.
      int x = 0;
      for (size_t k = 0; k < classWidths.size(); ++k) {
        JBIG2Bitmap* symbol = collective->extract(x, 0, classWidths[k], (int)height);
        x += classWidths[k];
        created.bitmaps[firstInClass + k] = symbol;
        if (!symbol) {
          delete collective;
          reportError(errSyntaxError, getPos(), "Invalid height class width in JBIG2 symbol dictionary");
          setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
          return false;
        }
      }
      delete collective;
    }
  }

  // Export flags: runs alternate between not exported and exported.
  JBIG2SymbolDict* dict = new JBIG2SymbolDict(number);
  const unsigned long long total = (unsigned long long)numInput + created.bitmaps.size();
  unsigned long long index = 0;
  bool exported = false;
  // Zero runs move nothing; more of them than symbols can only come from damaged data.
  unsigned long long zeroRuns = 0;
  // Runs cover the input symbols first and then the new ones, beginning with a run that is not
  // exported. With 2 inputs and 3 new symbols, runs 2 and 3 export just the new ones; a first run
  // of 0 starts exporting at once.
  while (index < total) {
    int run;
    // A value that cannot be decoded counts as an empty run, so the limit on zero runs also ends
    // the loop on unreadable data.
    if (!decode(&run, jbig2StandardTable(1), iaex)) run = 0;
    // Setting -1 sends the case into the error branch below. With 5 symbols, the eighth zero run
    // is refused.
    if (run == 0 && ++zeroRuns > total + 2) run = -1;
    // Both limits are tested before anything is copied, so a damaged run length cannot index past
    // the symbols or export more than announced.
    if (run < 0 || index + (unsigned)run > total ||
        (exported && dict->getSize() + (unsigned long long)run > numExported)) {
      reportError(errSyntaxError, getPos(), "Too many exported symbols in JBIG2 symbol dictionary");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      delete dict;
      return false;
    }
    if (exported) {
      for (int k = 0; k < run; ++k, ++index) {
        const JBIG2Bitmap* source = index < numInput ? syms[index] : created.bitmaps[index - numInput];
        // Copies are needed because input symbols belong to other dictionaries and the new ones
        // are deleted when created goes out of scope, on success too.
        JBIG2Bitmap* copy = source->copy();
        if (!copy) {
          reportError(errSyntaxError, getPos(), "Too many exported symbols in JBIG2 symbol dictionary");
          setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
          delete dict;
          return false;
        }
        dict->bitmaps.push_back(copy);
      }
    } else {
      index += (unsigned)run;
    }
    exported = !exported;
  }
  // The loop already refuses too many exports, so a difference here means too few.
  if (dict->getSize() != numExported) {
    reportError(errSyntaxError, getPos(), "Too few symbols in JBIG2 symbol dictionary");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    delete dict;
    return false;
  }
  // Keeps the statistics as they stand after the last symbol, for a later dictionary that asks to
  // continue from them. They are copied because the stream's own contexts are reset for other
  // segments.
  if (!huffman && contextRetained) {
    dict->genericContexts = genericContexts->copy();
    if (refAgg) dict->refinementContexts = refinementContexts->copy();
  }
  storeSegment(dict);
  return true;
}
