/*
 * Decodes a complete JBIG2 page during reset() and afterwards only hands out the finished bitmap,
 * so the read methods report end of data until reset() has run. readSegments() goes through the
 * globals stream first, if there is one, and then through the source: it parses each segment
 * header and lets the type pick a handler. Handlers leave their results in the segment lists,
 * where later segments find them by number, or in pageBitmap. Plain reads, the arithmetic decoder,
 * the Huffman reader and the MMR reader all draw on the same stream, and the sum of their byte
 * counts tells where a segment's data ended.
 */
#include "engine/core/filters/jbig2/JBIG2Stream.h"

#include <cstring>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2CodeTable.h"
#include "engine/core/filters/jbig2/JBIG2Segment.h"

JBIG2Stream::JBIG2Stream(Stream* source, PdfObject* globalsObject)
    : FilterStream(source),
      pageWidth(0),
      pageHeight(0),
      currentPageHeight(0),
      pageDefaultPixel(0),
      pageBitmap(nullptr),
      pageDefaultCombOp(0),
      segments(nullptr),
      globalSegments(nullptr),
      currentStream(nullptr),
      dataPtr(nullptr),
      dataEnd(nullptr),
      byteCounter(0),
      segmentLength(~0ull) {
  if (globalsObject)
    globalsObject->copyTo(&globals);
  else
    globals.makeNull();
  // These tables must exist from the start because the context resets dereference them. The size
  // of 2 is provisional: resetGenericContexts and resetRefinementContexts replace a table whose
  // count does not suit the template.
  genericContexts = new JBIG2ArithContexts(2);
  refinementContexts = new JBIG2ArithContexts(2);
  JBIG2ArithContexts** integerTables[] = {&iadh, &iadw,  &iaex,  &iaai,  &iadt,  &iait, &iafs,
                                          &iads, &iardx, &iardy, &iardw, &iardh, &iari};
  // The integer tables keep their 512 entries for good. Only iaid is resized, by
  // resetIntegerContexts, to fit the symbol code length.
  for (JBIG2ArithContexts** table : integerTables) *table = new JBIG2ArithContexts(512);
  iaid = new JBIG2ArithContexts(2);
}

JBIG2Stream::~JBIG2Stream() {
  close();
  globals.release();
  delete genericContexts;
  delete refinementContexts;
  JBIG2ArithContexts* integerTables[] = {iadh, iadw,  iaex,  iaai,  iadt,  iait, iafs,
                                         iads, iardx, iardy, iardw, iardh, iari, iaid};
  for (JBIG2ArithContexts* table : integerTables) delete table;
}

// The clone carries over neither page nor segments, so it needs a reset() of its own before it
// yields data.
Stream* JBIG2Stream::clone() { return new JBIG2Stream(source->clone(), &globals); }

int JBIG2Stream::getStreamKind() { return streamKindJBIG2; }

namespace {
// Takes the list pointer by reference and nulls it, so a repeated close() finds nothing left to
// free. The cast matters: the list holds untyped pointers, and the segment destructor has to run.
void deleteSegments(PtrList*& list) {
  if (!list) return;
  for (int i = 0; i < list->length; ++i) delete (JBIG2Segment*)list->items[i];
  delete list;
  list = nullptr;
}
}  // namespace

void JBIG2Stream::reset() {
  close();
  clearDecodeError();
  globalSegments = new PtrList();
  if (globals.isStream()) {
    // While the globals are read both pointers name one list, so storeSegment files the segments
    // as global ones. A fresh list takes over before the page's own data is read.
    segments = globalSegments;
    Stream* globalsStream = globals.getStream();
    globalsStream->reset();
    attach(globalsStream);
    readSegments();
    globalsStream->close();
  }
  segments = new PtrList();
  source->reset();
  attach(source);
  readSegments();
  currentStream = nullptr;
  if (pageBitmap) {
    dataPtr = pageBitmap->getData();
    // The end follows currentPageHeight rather than pageHeight, which stays at 0xFFFFFFFF for a
    // page of unknown height.
    dataEnd = dataPtr + (size_t)currentPageHeight * pageBitmap->getLine();
  } else {
    dataPtr = dataEnd = nullptr;
  }
}

void JBIG2Stream::close() {
  delete pageBitmap;
  pageBitmap = nullptr;
  // Both pointers may still name the same list, as during the globals pass of reset(); without
  // this test it would be freed twice.
  if (segments == globalSegments) segments = nullptr;
  deleteSegments(segments);
  deleteSegments(globalSegments);
  dataPtr = dataEnd = nullptr;
  currentStream = nullptr;
  FilterStream::close();
}

int JBIG2Stream::readChar() {
  // The bitmap stores black as 1 and the output wants 0, so every byte is inverted: 0x80, with
  // only the leftmost pixel black, is served as 0x7F.
  if (dataPtr && dataPtr < dataEnd) return (*dataPtr++ ^ 0xFF);
  return -1;
}

int JBIG2Stream::peekChar() {
  if (dataPtr && dataPtr < dataEnd) return (*dataPtr ^ 0xFF);
  return -1;
}

// Copies at most what is left of the page, so a short count or 0 marks its end. The inversion must
// match readChar.
int JBIG2Stream::readBlock(char* buffer, int n) {
  if (n <= 0 || !dataPtr) return 0;
  long long available = dataEnd - dataPtr;
  int count = available < n ? (int)available : n;
  for (int i = 0; i < count; ++i) buffer[i] = (char)(dataPtr[i] ^ 0xFF);
  dataPtr += count;
  return count;
}

ByteString* JBIG2Stream::getFilterText(int psLevel, const char* indent) { return nullptr; }

bool JBIG2Stream::isBinaryData(bool last) { return source->isBinaryData(true); }

// All readers have to move to the new stream together, since a segment may mix plain fields with
// coded data. The arithmetic decoder's fill budget starts afresh for each stream.
void JBIG2Stream::attach(Stream* stream) {
  currentStream = stream;
  arithDecoder.attachStream(stream);
  arithDecoder.resetFillBudget();
  huffReader.attachStream(stream);
  mmrReader.attachStream(stream);
}

JBIG2Segment* JBIG2Stream::lookupSegment(uint32_t number) {
  // Globals are searched first, so a global segment hides a page segment with the same number.
  // dropSegment uses the same order and removes just the first match.
  for (PtrList* list : {globalSegments, segments}) {
    if (!list) continue;
    for (int i = 0; i < list->length; ++i) {
      JBIG2Segment* segment = (JBIG2Segment*)list->items[i];
      if (segment->getNumber() == number) return segment;
    }
  }
  return nullptr;
}

void JBIG2Stream::dropSegment(uint32_t number) {
  for (PtrList* list : {globalSegments, segments}) {
    if (!list) continue;
    for (int i = 0; i < list->length; ++i) {
      JBIG2Segment* segment = (JBIG2Segment*)list->items[i];
      if (segment->getNumber() == number) {
        list->remove(i);
        delete segment;
        return;
      }
    }
  }
}

// The list now owns the segment, which is deleted by dropSegment or close().
void JBIG2Stream::storeSegment(JBIG2Segment* segment) { segments->append(segment); }

// Like the other fixed-size readers, this leaves the value untouched at end of data and advances
// byteCounter only when the whole value was read.
bool JBIG2Stream::readU8(unsigned* value) {
  int c = currentStream->readChar();
  if (c < 0) return false;
  *value = (unsigned)c;
  ++byteCounter;
  return true;
}

bool JBIG2Stream::readS8(int* value) {
  int c = currentStream->readChar();
  if (c < 0) return false;
  *value = (signed char)c;
  ++byteCounter;
  return true;
}

bool JBIG2Stream::readU16(unsigned* value) {
  int c0 = currentStream->readChar();
  int c1 = currentStream->readChar();
  if (c0 < 0 || c1 < 0) return false;
  *value = ((unsigned)c0 << 8) | (unsigned)c1;
  byteCounter += 2;
  return true;
}

// The most significant byte comes first: 00 00 01 2C gives 300.
bool JBIG2Stream::readU32(uint32_t* value) {
  int c[4];
  for (int& b : c) b = currentStream->readChar();
  if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[3] < 0) return false;
  *value = ((uint32_t)c[0] << 24) | ((uint32_t)c[1] << 16) | ((uint32_t)c[2] << 8) | (uint32_t)c[3];
  byteCounter += 4;
  return true;
}

bool JBIG2Stream::readS32(int* value) {
  uint32_t u;
  if (!readU32(&u)) return false;
  *value = (int)u;
  return true;
}

bool JBIG2Stream::skipData(unsigned long long n) {
  while (n > 0) {
    // skipBytes takes an int, so long skips go in pieces: 0x60000000 bytes become steps of
    // 0x40000000 and 0x20000000.
    int step = n > 0x40000000ULL ? 0x40000000 : (int)n;
    int skipped = currentStream->skipBytes(step);
    if (skipped > 0) byteCounter += (unsigned)skipped;
    n -= skipped > 0 ? (unsigned)skipped : 0;
    if (skipped < step) return false;
  }
  return true;
}

void JBIG2Stream::reportEof() {
  reportError(errSyntaxError, getPos(), "Unexpected EOF in JBIG2 stream");
  setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
}

void JBIG2Stream::startArithDecoder() {
  // Encoders may leave out the marker that ends arithmetic data: the decoder would then read
  // on into the next segment's header, and the segment would seem longer than it says.
  unsigned long long others =
      (unsigned long long)byteCounter + huffReader.byteCount() + mmrReader.byteCount();
  // What the plain fields and the other readers have used is taken off first: with 18 of 100 bytes
  // read, 82 remain. An unknown length is all ones, so the limit stays huge.
  arithDecoder.limitBytes(others < segmentLength ? segmentLength - others : 0);
  arithDecoder.initDecoder();
}

void JBIG2Stream::readSegments() {
  for (;;) {
    // A drawing stopped meanwhile: the segments not read yet are left out.
    if (decodingAborted()) return;
    uint32_t number;
    // Data that ends before a segment number is the normal end of the stream and no error. Once
    // the number has been read, running out counts as damage.
    if (!readU32(&number)) return;
    unsigned flags, countByte;
    if (!readU8(&flags) || !readU8(&countByte)) {
      reportEof();
      return;
    }
    unsigned type = flags & 0x3F;
    bool longPage = (flags & 0x40) != 0;
    uint32_t count = countByte >> 5;
    // The top three bits hold a short count, so 0x60 means 3. The value 7 announces the long form,
    // a 29-bit count spread over four bytes: E0 00 00 0A means 10.
    if (count == 7) {
      unsigned b1, b2, b3;
      if (!readU8(&b1) || !readU8(&b2) || !readU8(&b3)) {
        reportEof();
        return;
      }
      count = (((uint32_t)countByte << 24) | (b1 << 16) | (b2 << 8) | b3) & 0x1FFFFFFF;
      // One retention bit for each referred-to segment and one for this segment, rounded up to
      // bytes: a count of 10 needs 11 bits, hence 2 bytes.
      int retention = (int)((count + 8) >> 3);
      if (currentStream->skipBytes(retention) != retention) {
        reportEof();
        return;
      }
      byteCounter += retention;
    }
    // The referred-to numbers take 1, 2 or 4 bytes each; the array only grows as they are read.
    std::vector<uint32_t> refs;
    bool eof = false;
    for (uint32_t i = 0; i < count && !eof; ++i) {
      uint32_t ref = 0;
      unsigned small = 0;
      // A segment refers to lower numbers only, so its own number bounds the size of the
      // references: up to 256, one byte is enough.
      if (number <= 256) {
        eof = !readU8(&small);
        ref = small;
      } else if (number <= 65536) {
        eof = !readU16(&small);
        ref = small;
      } else {
        eof = !readU32(&ref);
      }
      refs.push_back(ref);
    }
    uint32_t page, length;
    unsigned pageByte;
    // The page number is read just to get past it; the length follows it.
    if (eof || !(longPage ? readU32(&page) : readU8(&pageByte)) || !readU32(&length)) {
      reportEof();
      return;
    }
    // These types are regions, which are drawn into the page or refer to it, so a page information
    // segment must have created the bitmap.
    if (((type >= 4 && type <= 7) || (type >= 20 && type <= 43)) && !pageBitmap) {
      reportError(errSyntaxError, getPos(),
                  "First JBIG2 segment associated with a page must be a page information segment");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }

    // Counting restarts here, after the header, because the length field covers the segment's data
    // alone.
    byteCounter = 0;
    // Only type 38 may leave its length open, written as 0xFFFFFFFF. It is widened to 64 bits of
    // ones so that it cannot be confused with a real length.
    segmentLength = type == 38 && length == 0xFFFFFFFFu ? ~0ull : length;
    arithDecoder.resetByteCount();
    huffReader.resetByteCount();
    mmrReader.resetByteCount();
    const uint32_t* refData = refs.data();
    unsigned nRefs = (unsigned)refs.size();
    bool endOfFile = false;
    switch (type) {
      case 0:
        // False ends the whole read, whereas the other handlers return nothing and leave it to the
        // length check below to decide whether reading goes on.
        if (!onSymbolDictionary(number, refData, nRefs)) return;
        break;
      case 4:
      case 6:
      case 7:
        // The first type of each region group is the intermediate form, hence immediate is false
        // for 4 here, and likewise for 20, 36 and 40.
        onTextRegion(number, type != 4, refData, nRefs);
        break;
      case 16:
        onPatternDictionary(number, length);
        break;
      case 20:
      case 22:
      case 23:
        onHalftoneRegion(number, type != 20, refData, nRefs);
        break;
      case 36:
      case 38:
      case 39:
        onGenericRegion(number, type != 36, length);
        break;
      case 40:
      case 42:
      case 43:
        onRefinementRegion(number, type != 40, refData, nRefs);
        break;
      case 48:
        onPageInformation();
        break;
      case 50:
      case 52:
      case 62:
        if (!skipData(length)) {
          reportEof();
          return;
        }
        break;
      case 51:
        endOfFile = true;
        break;
      case 53:
        onCodeTable(number, length);
        break;
      default:
        reportError(errSyntaxError, getPos(), "Unknown segment type in JBIG2 stream");
        if (!skipData(length)) {
          reportEof();
          return;
        }
        break;
    }

    // With an open length there is nothing to compare or skip, so onGenericRegion has to leave the
    // stream at the next segment header.
    if (!(type == 38 && length == 0xFFFFFFFFu)) {
      unsigned long long consumed = (unsigned long long)byteCounter + arithDecoder.byteCount() +
                                    huffReader.byteCount() + mmrReader.byteCount();
      // Reading past the segment, or leaving more than 65536 bytes of it, is taken as damage. A
      // smaller rest is skipped so that the next header is met exactly: 97 of 100 bytes consumed
      // leaves 3.
      if (consumed > length || length - consumed > 65536) {
        reportError(errSyntaxError, getPos(), "Invalid segment length in JBIG2 stream");
        setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
        return;
      }
      skipData(length - consumed);
    }
    if (endOfFile) return;
  }
}

void JBIG2Stream::onPageInformation() {
  uint32_t width, height, xRes, yRes;
  unsigned flags, striping;
  if (!readU32(&width) || !readU32(&height) || !readU32(&xRes) || !readU32(&yRes) || !readU8(&flags) ||
      !readU16(&striping)) {
    reportEof();
    return;
  }
  // A page of unknown height starts with the 15-bit stripe size and grows as regions arrive: a
  // striping field of 0x8100 gives 256 rows at first.
  uint32_t current = height == 0xFFFFFFFFu ? (striping & 0x7FFF) : height;
  if (width == 0 || height == 0 || !JBIG2Bitmap::validSize(width, current)) {
    reportError(errSyntaxError, getPos(), "Bad page size in JBIG2 stream");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  JBIG2Bitmap* bitmap = JBIG2Bitmap::create(0, (int)width, (int)current);
  if (!bitmap) {
    reportError(errSyntaxError, getPos(), "Bad page size in JBIG2 stream");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  // The fields change only once the new bitmap exists, so a bad page segment leaves the previous
  // page and its sizes consistent.
  pageWidth = width;
  pageHeight = height;
  currentPageHeight = current;
  // Bit 2 is the default pixel and bits 3 and 4 the combination operator: flags of 0x0C give pixel
  // 1 and operator 1.
  pageDefaultPixel = (flags >> 2) & 1;
  pageDefaultCombOp = (flags >> 3) & 3;
  delete pageBitmap;
  pageBitmap = bitmap;
  if (pageDefaultPixel) pageBitmap->fillOne();
}

void JBIG2Stream::growPageFor(long long bottom) {
  // Only a page declared with unknown height may grow; one of fixed height keeps its size whatever
  // is drawn.
  if (!pageBitmap || pageHeight != 0xFFFFFFFFu || bottom <= (long long)currentPageHeight) return;
  if (bottom > 0x7FFFFFFF) return;
  // The height is updated only on success, because reset() derives the end of the readable data
  // from it.
  if (pageBitmap->growTo((int)bottom, pageDefaultPixel)) currentPageHeight = (uint32_t)bottom;
}

void JBIG2Stream::composeIntoPage(JBIG2Bitmap* bitmap, int x, int y, unsigned op) {
  if (!pageBitmap || !bitmap) return;
  // Growth has to come before composing, so that the rows exist. The sum is made in 64 bits, as y
  // comes straight from the data: y 200 and height 100 take a 256-row page to 300 rows.
  growPageFor((long long)y + bitmap->getHeight());
  pageBitmap->compose(bitmap, x, y, op);
}

// Reads the 17 bytes that open a region segment: four 32-bit values, with x and y signed, and a
// flag byte whose low three bits are the operator.
bool JBIG2Stream::readRegionInfo(uint32_t* width, uint32_t* height, int* x, int* y, unsigned* op) {
  unsigned flags;
  if (!readU32(width) || !readU32(height) || !readS32(x) || !readS32(y) || !readU8(&flags)) {
    reportEof();
    return false;
  }
  *op = flags & 7;
  return true;
}

void JBIG2Stream::onCodeTable(uint32_t number, uint32_t length) {
  unsigned flags;
  int lowest, highest;
  if (!readU8(&flags) || !readS32(&lowest) || !readS32(&highest)) {
    reportEof();
    return;
  }
  bool oob = flags & 1;
  // Both widths are stored less one: flags of 0x42 give 2 prefix bits, 5 range bits and no
  // out-of-band line.
  unsigned prefixBits = ((flags >> 1) & 7) + 1, rangeBits = ((flags >> 4) & 7) + 1;
  // Every line takes prefixBits + rangeBits bits of the segment, and the closing lines their
  // prefixes: a span that would need more lines than the data holds, or a range length the
  // 32-bit values cannot step, is refused before anything past the segment is read.
  const long long availableBits = ((long long)length - (long long)byteCounter) * 8;
  const long long closingBits = (long long)prefixBits * (oob ? 3 : 2);
  std::vector<JBIG2HuffLine> lines;
  huffReader.restart();
  long long value = lowest;
  while (value < highest) {
    // For example, a 20-byte segment has 88 bits left after its 9 bytes of fields; at 7 bits a
    // line and 4 closing bits, 12 lines just fit and a 13th is refused.
    if (((long long)lines.size() + 1) * (prefixBits + rangeBits) + closingBits > availableBits ||
        huffReader.pastEnd()) {
      reportError(errSyntaxError, getPos(), "Bad code table in JBIG2 stream");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }
    JBIG2HuffLine line;
    line.value = (int)value;
    line.prefixLength = huffReader.takeBits(prefixBits);
    line.rangeLength = huffReader.takeBits(rangeBits);
    line.prefix = 0;
    // rangeLength can reach 255 when rangeBits is 8, and the shift below is undefined from 64 on.
    if (line.rangeLength >= 32) {
      reportError(errSyntaxError, getPos(), "Bad code table in JBIG2 stream");
      setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
      return;
    }
    lines.push_back(line);
    // A line covers 2^rangeLength values: one starting at 0 with range length 3 takes 0 to 7, and
    // the next starts at 8.
    value += 1LL << line.rangeLength;
  }
  // The test in the loop never runs when lowest is not below highest, so the closing lines need
  // this check of their own.
  if ((long long)lines.size() * (prefixBits + rangeBits) + closingBits > availableBits) {
    reportError(errSyntaxError, getPos(), "Bad code table in JBIG2 stream");
    setDecodeError(streamErrDamaged, "JBIG2 data is damaged or cut short");
    return;
  }
  // The prefix lengths follow in the data as lower range, upper range and out-of-band, so these
  // calls must keep their order. Subtracting in uint32_t avoids signed overflow when lowest is the
  // smallest int.
  lines.push_back({(int)((uint32_t)lowest - 1u), huffReader.takeBits(prefixBits), jbig2HuffLow, 0});
  lines.push_back({highest, huffReader.takeBits(prefixBits), 32, 0});
  if (oob) lines.push_back({0, huffReader.takeBits(prefixBits), jbig2HuffOOB, 0});
  lines.push_back({0, 0, jbig2HuffEOT, 0});
  JBIG2CodeTable* table = JBIG2CodeTable::create(number, lines.data(), (int)lines.size());
  // Prefixes can be assigned only now that all lengths are known. The count leaves out the end
  // marker, which has no code.
  JBIG2HuffReader::assignPrefixes(table->getTable(), (int)lines.size() - 1);
  storeSegment(table);
}
