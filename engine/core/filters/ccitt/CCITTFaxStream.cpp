#include "engine/core/filters/ccitt/CCITTFaxStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/filters/ccitt/CCITTFaxCodes.h"

namespace {
const int maxColumns = INT_MAX - 2;  // 2^31 - 3: columns + 2 still fits an int
const int endOfData = -1;            // what the code readers answer when no bit is left
const int eolCode = 0x001;           // eleven zero bits and a one
// Both lines start this small and grow with the row's changing elements.
const int initialLineEntries = 1024;
// The most changing elements one row may hold (1 MB a line): rows of real images have at most
// one per column, and scans are far narrower than a quarter of a million columns; data that asks
// for more (a row billions of columns wide alternating colours at every code, cheap to make
// through a filter that expands) ends the row instead. Each fax filter of a chain decodes up to
// a row of these before it yields a byte, so the bound is also what a stack of them costs.
const int maxLineEntries = 1 << 18;
// The most bits passed over in one search for a code (fill bits, or garbage before the next
// end-of-line code): data that holds more (a filter below that expands to gigabytes of one
// value) ends there.
const int maxSkippedBits = 1 << 20;
// The most output bytes one byte of data yields. A row costs at least one bit (a blank row in
// two-dimensional coding), so rows up to this many columns always fit; wider rows need more
// bits each, as one-dimensional runs do. A stream past it (a row of a billion columns from a few
// bytes, or from none when the data is empty) ends there, so a filter above it is never fed
// gigabytes that the data cannot hold.
const long long maxBytesPerInputByte = 1 << 16;
}  // namespace

CCITTFaxStream::CCITTFaxStream(Stream* source, int encoding, bool endOfLine, bool byteAlign, int columns,
                               int rows, bool endOfBlock, bool black)
    : FilterStream(source),
      encoding(encoding),
      endOfLine(endOfLine),
      byteAlign(byteAlign),
      columns(columns < 1            ? 1
              : columns > maxColumns ? maxColumns
                                     : columns),
      rows(rows),
      endOfBlock(endOfBlock),
      black(black),
      blackXOR(black ? 0xFF : 0),
      eof(false),
      nextLine2D(encoding < 0),
      row(0),
      inputBuf(0),
      inputBits(0),
      inputBytes(0),
      codingLine(nullptr),
      refLine(nullptr),
      lineCapacity(0),
      codingLength(1),
      nextCol(0),
      a0i(0),
      err(false) {
  lineCapacity = this->columns < initialLineEntries ? this->columns + 4 : initialLineEntries + 4;
  codingLine = (int*)memAllocArray(lineCapacity, sizeof(int));
  refLine = (int*)memAllocArray(lineCapacity, sizeof(int));
  codingLine[0] = this->columns;
  nextCol = this->columns;
}

CCITTFaxStream::~CCITTFaxStream() {
  free(codingLine);
  free(refLine);
}

Stream* CCITTFaxStream::clone() {
  return new CCITTFaxStream(source->clone(), encoding, endOfLine, byteAlign, columns, rows, endOfBlock,
                            black);
}

int CCITTFaxStream::getStreamKind() { return streamKindCCITTFax; }

void CCITTFaxStream::growLines(int needed) {
  if (needed <= lineCapacity) return;
  // A row holds at most columns + 1 elements and the reference row three guards more, so
  // the lines never need more than columns + 4 entries; below that they grow by doubling.
  long long capacity = (long long)lineCapacity * 2;
  if (capacity < needed) capacity = needed;
  long long most = (long long)columns + 4;
  if (most > (long long)maxLineEntries + 4) most = (long long)maxLineEntries + 4;
  if (capacity > most) capacity = most;
  codingLine = (int*)memReallocArray(codingLine, (int)capacity, sizeof(int));
  refLine = (int*)memReallocArray(refLine, (int)capacity, sizeof(int));
  lineCapacity = (int)capacity;
}

void CCITTFaxStream::reset() {
  clearDecodeError();
  source->reset();
  eof = false;
  row = 0;
  nextLine2D = encoding < 0;
  inputBuf = 0;
  inputBits = 0;
  inputBytes = 0;
  codingLine[0] = columns;
  codingLength = 1;
  nextCol = columns;
  a0i = 0;
  err = false;
  for (int skipped = 0; lookBits(12) == 0; ++skipped) {
    if (skipped >= maxSkippedBits) {
      endSkippedData();
      return;
    }
    eatBits(1);
  }
  if (lookBits(12) == eolCode) {
    // Data that starts with an end-of-line code has one at every row.
    eatBits(12);
    endOfLine = true;
  }
  if (encoding > 0) {
    nextLine2D = !lookBits(1);
    eatBits(1);
  }
}

void CCITTFaxStream::endSkippedData() {
  reportError(errSyntaxError, getPos(), "CCITTFax data holds no code in {0:d} bits", maxSkippedBits);
  setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
  eof = true;
}

// --- Bit input --------------------------------------------------------------------------------

int CCITTFaxStream::lookBits(int n) {
  while (inputBits < n) {
    int c = source->readChar();
    if (c < 0) {
      if (inputBits == 0) return endOfData;
      // The last bits, padded with zeros, so that a short final code is still recognised.
      return (int)((inputBuf << (n - inputBits)) & ((1u << n) - 1));
    }
    inputBuf = (inputBuf << 8) | (unsigned)c;
    inputBits += 8;
    ++inputBytes;
  }
  return (int)((inputBuf >> (inputBits - n)) & ((1u << n) - 1));
}

void CCITTFaxStream::eatBits(int n) {
  inputBits -= n;
  if (inputBits < 0) inputBits = 0;
}

// --- Code readers -----------------------------------------------------------------------------

int CCITTFaxStream::getTwoDimCode() {
  const CCITTCodeTables& tables = ccittCodeTables();
  const int width = CCITTCodeTables::twoDimBits;
  int code = 0;
  if (endOfBlock) {
    code = lookBits(width);
    if (code == endOfData) return endOfData;
    const CCITTCode& p = tables.twoDim[code];
    if (p.bits > 0) {
      eatBits(p.bits);
      return p.value;
    }
  } else {
    // Bit by bit, so that no bits beyond the data are asked for.
    for (int n = 1; n <= width; ++n) {
      code = lookBits(n);
      if (code == endOfData) return endOfData;
      const CCITTCode& p = tables.twoDim[code << (width - n)];
      if (p.bits == n) {
        eatBits(n);
        return p.value;
      }
    }
  }
  reportError(errSyntaxError, getPos(), "Bad two dim code ({0:04x}) in CCITTFax stream", code);
  setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
  return endOfData;
}

int CCITTFaxStream::getWhiteCode() {
  static const int lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
  const CCITTCodeTables& tables = ccittCodeTables();
  const int width = CCITTCodeTables::whiteBits;
  int code = 0;
  if (endOfBlock) {
    code = lookBits(width);
    if (code == endOfData) return endOfData;
    const CCITTCode& p = tables.white[code];
    if (p.bits > 0) {
      eatBits(p.bits);
      return p.value;
    }
  } else {
    for (int n : lengths) {
      code = lookBits(n);
      if (code == endOfData) return endOfData;
      const CCITTCode& p = tables.white[code << (width - n)];
      if (p.bits == n) {
        eatBits(n);
        return p.value;
      }
    }
  }
  reportError(errSyntaxError, getPos(), "Bad white code ({0:04x}) in CCITTFax stream", code);
  setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
  eatBits(1);  // a harmless run, and the decoder always advances
  return 1;
}

int CCITTFaxStream::getBlackCode() {
  const CCITTCodeTables& tables = ccittCodeTables();
  const int width = CCITTCodeTables::blackBits;
  int code = 0;
  if (endOfBlock) {
    code = lookBits(width);
    if (code == endOfData) return endOfData;
    const CCITTCode& p = tables.black[code];
    if (p.bits > 0) {
      eatBits(p.bits);
      return p.value;
    }
  } else {
    for (int n = 2; n <= width; ++n) {
      code = lookBits(n);
      if (code == endOfData) return endOfData;
      const CCITTCode& p = tables.black[code << (width - n)];
      if (p.bits == n) {
        eatBits(n);
        return p.value;
      }
    }
  }
  reportError(errSyntaxError, getPos(), "Bad black code ({0:04x}) in CCITTFax stream", code);
  setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
  eatBits(1);
  return 1;
}

int CCITTFaxStream::readRun(bool blackRun) {
  long long sum = 0;
  int code;
  do {
    code = blackRun ? getBlackCode() : getWhiteCode();
    if (code == endOfData) return endOfData;
    sum += code;
    // Any number of make-up codes may follow each other; past the row the exact sum no
    // longer matters and must not overflow.
    if (sum > (long long)columns + 1) sum = (long long)columns + 1;
  } while (code >= 64);
  return (int)sum;
}

// --- Changing elements ------------------------------------------------------------------------

// codingLine[i] ends a white run for even i and a black run for odd i; a0i is the element
// being extended, and its parity is the colour of the run that ends there.
void CCITTFaxStream::addPixels(long long a1, int blackPixels) {
  if (a1 > codingLine[a0i]) {
    if (a1 > columns) {
      reportError(errSyntaxError, getPos(), "CCITTFax row is wrong length ({0:d})",
                  (int)(a1 > INT_MAX ? INT_MAX : a1));
      setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
      err = true;
      a1 = columns;
    }
    if ((a0i & 1) ^ blackPixels) {
      if (a0i + 2 > maxLineEntries) {
        reportError(errSyntaxError, getPos(), "CCITTFax row has too many changing elements");
        setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
        err = true;
        codingLine[a0i] = columns;  // the row ends here
        return;
      }
      growLines(a0i + 2);
      ++a0i;
    }
    codingLine[a0i] = (int)a1;
  }
}

void CCITTFaxStream::addPixelsNeg(long long a1, int blackPixels) {
  if (a1 > codingLine[a0i]) {
    addPixels(a1, blackPixels);
  } else if (a1 < codingLine[a0i]) {
    if (a1 < 0) {
      reportError(errSyntaxError, getPos(), "Invalid CCITTFax code");
      setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
      err = true;
      a1 = 0;
    }
    // Step back over the runs that the new element overlaps, keeping the colour's parity.
    while (a0i > 1 && a1 <= codingLine[a0i - 1]) a0i -= 2;
    if (a0i == 1 && a1 <= codingLine[0]) codingLine[0] = (int)a1;  // the first white run shrinks too
    codingLine[a0i] = (int)a1;
  }
}

bool CCITTFaxStream::decodeTwoDimRow() {
  // The previous row becomes the reference, followed by guard entries at columns so that
  // b1 and b2 never run off its end.
  int refCount = 0;
  while (refCount < codingLength && codingLine[refCount] < columns) ++refCount;
  growLines(refCount + 3);
  memcpy(refLine, codingLine, (size_t)refCount * sizeof(int));
  refLine[refCount] = refLine[refCount + 1] = refLine[refCount + 2] = columns;
  const int refLength = refCount + 3;

  codingLine[0] = 0;
  a0i = 0;
  int b1i = 0;
  int blackPixels = 0;
  auto advanceB1 = [&]() {
    while (b1i + 2 < refLength && refLine[b1i] <= codingLine[a0i] && refLine[b1i] < columns) b1i += 2;
  };
  while (codingLine[a0i] < columns) {
    int mode = getTwoDimCode();
    switch (mode) {
      case ccittPass:
        addPixels(refLine[b1i + 1], blackPixels);
        if (refLine[b1i + 1] < columns) b1i += 2;
        break;
      case ccittHorizontal: {
        int run1 = readRun(blackPixels);
        int run2 = run1 == endOfData ? endOfData : readRun(!blackPixels);
        if (run2 == endOfData) {
          addPixels(columns, 0);
          eof = true;
          break;
        }
        addPixels((long long)codingLine[a0i] + run1, blackPixels);
        if (codingLine[a0i] < columns) addPixels((long long)codingLine[a0i] + run2, blackPixels ^ 1);
        advanceB1();
        break;
      }
      case ccittVertical0:
      case ccittVerticalR1:
      case ccittVerticalR2:
      case ccittVerticalR3: {
        int shift = mode == ccittVertical0    ? 0
                    : mode == ccittVerticalR1 ? 1
                    : mode == ccittVerticalR2 ? 2
                                              : 3;
        addPixels((long long)refLine[b1i] + shift, blackPixels);
        blackPixels ^= 1;
        if (codingLine[a0i] < columns) {
          ++b1i;
          advanceB1();
        }
        break;
      }
      case ccittVerticalL1:
      case ccittVerticalL2:
      case ccittVerticalL3: {
        int shift = mode == ccittVerticalL1 ? 1 : mode == ccittVerticalL2 ? 2 : 3;
        addPixelsNeg((long long)refLine[b1i] - shift, blackPixels);
        blackPixels ^= 1;
        if (codingLine[a0i] < columns) {
          if (b1i > 0)
            --b1i;
          else
            ++b1i;
          advanceB1();
        }
        break;
      }
      case endOfData:
        addPixels(columns, 0);
        eof = true;
        break;
      default:
        reportError(errSyntaxError, getPos(), "Bad 2D code {0:04x} in CCITTFax stream", mode);
        setDecodeError(streamErrDamaged, "CCITTFax data holds a code that does not decode");
        addPixels(columns, 0);
        err = true;
        break;
    }
    if (b1i + 1 >= refLength) b1i = refLength - 2;  // never past the guards
  }
  return true;
}

void CCITTFaxStream::decodeOneDimRow() {
  codingLine[0] = 0;
  a0i = 0;
  int blackPixels = 0;
  while (codingLine[a0i] < columns) {
    int run = readRun(blackPixels);
    if (run == endOfData) {
      // The data ends inside the row: the rest of it is white, and no row follows.
      addPixels(columns, 0);
      eof = true;
      break;
    }
    addPixels((long long)codingLine[a0i] + run, blackPixels);
    blackPixels ^= 1;
  }
}

bool CCITTFaxStream::readRow() {
  if (eof) return false;
  err = false;
  if (nextLine2D)
    decodeTwoDimRow();
  else
    decodeOneDimRow();
  codingLength = a0i + 1;

  // End of the row: end-of-line codes, alignment, the next row's tag bit, end of block.
  bool gotEOL = false;
  if (!endOfBlock && row == rows - 1) {
    eof = true;
  } else if (endOfLine || !byteAlign) {
    // With byte alignment but no end-of-line codes, zero padding could imitate one, so
    // none is looked for then.
    int code = lookBits(12);
    int skipped = 0;
    if (endOfLine) {
      while (code != endOfData && code != eolCode && skipped++ < maxSkippedBits) {
        eatBits(1);
        code = lookBits(12);
      }
    } else {
      while (code == 0 && skipped++ < maxSkippedBits) {
        eatBits(1);
        code = lookBits(12);
      }
    }
    if (skipped > maxSkippedBits) endSkippedData();
    if (code == eolCode) {
      eatBits(12);
      gotEOL = true;
    }
  }
  if (byteAlign && !gotEOL) inputBits &= ~7;
  if (lookBits(1) == endOfData) eof = true;
  if (!eof && encoding > 0) {
    nextLine2D = !lookBits(1);
    eatBits(1);
  }
  if (endOfBlock && !endOfLine && byteAlign) {
    // No end-of-line code was looked for above; the end-of-block pair may still be here.
    if (lookBits(24) == ((eolCode << 12) | eolCode)) {
      eatBits(12);
      gotEOL = true;
    }
  }
  if (endOfBlock && gotEOL) {
    if (lookBits(12) == eolCode) {
      // RTC (six end-of-line codes, T.4) or EOFB (two, T.6).
      eatBits(12);
      if (encoding > 0) {
        lookBits(1);
        eatBits(1);
      }
      if (encoding >= 0) {
        for (int i = 0; i < 4; ++i) {
          if (lookBits(12) != eolCode)
            reportError(errSyntaxError, getPos(), "Bad RTC code in CCITTFax stream");
          eatBits(12);
          if (encoding > 0) {
            lookBits(1);
            eatBits(1);
          }
        }
      }
      eof = true;
    }
  } else if (err && endOfLine) {
    // Resynchronise at the next end-of-line code. Without such codes decoding simply goes
    // on with the next bits, which works better for that kind of data.
    int code;
    for (;;) {
      code = lookBits(13);
      if (code == endOfData) {
        eof = true;
        return false;
      }
      if ((code >> 1) == eolCode) break;
      eatBits(1);
    }
    eatBits(12);
    if (encoding > 0) {
      eatBits(1);
      nextLine2D = !(code & 1);
    }
  }

  // The rows so far, this one with them, against the data read for them.
  const long long rowBytes = ((long long)columns + 7) >> 3;
  if (((long long)row + 1) * rowBytes > maxBytesPerInputByte * (inputBytes + 1)) {
    reportError(errSyntaxError, getPos(), "CCITTFax data too short for {0:d} rows of {1:d} columns", row + 1,
                columns);
    setDecodeError(streamErrDamaged, "CCITTFax data is too short for its rows");
    eof = true;
    return false;
  }

  a0i = codingLine[0] > 0 ? 0 : 1;
  if (a0i >= codingLength) a0i = codingLength - 1;
  nextCol = 0;
  ++row;
  return true;
}

// --- Output -----------------------------------------------------------------------------------

bool CCITTFaxStream::ensureRow() { return nextCol < columns || readRow(); }

int CCITTFaxStream::nextRowByte() {
  int byte = 0;
  int bits = 8;
  int pos = nextCol;
  while (bits > 0) {
    int end = codingLine[a0i];
    int avail = end - pos;
    if (avail <= 0) {
      if (end >= columns || a0i + 1 >= codingLength) break;  // the row ends inside the byte
      ++a0i;
      continue;
    }
    int take = avail < bits ? avail : bits;
    if (!(a0i & 1)) byte |= (0xFF >> (8 - take)) << (bits - take);  // white bits are 1
    bits -= take;
    pos += take;
  }
  nextCol += 8;
  return byte;
}

int CCITTFaxStream::readChar() {
  if (!ensureRow()) return -1;
  if (codingLine[a0i] - nextCol > 8) {
    nextCol += 8;
    return ((a0i & 1) ? 0 : 0xFF) ^ blackXOR;
  }
  return nextRowByte() ^ blackXOR;
}

int CCITTFaxStream::peekChar() {
  if (!ensureRow()) return -1;
  int savedA0i = a0i, savedCol = nextCol;
  int c = readChar();
  a0i = savedA0i;
  nextCol = savedCol;
  return c;
}

int CCITTFaxStream::readBlock(char* buffer, int n) {
  int count = 0;
  while (count < n) {
    if (!ensureRow()) break;
    int whole = (codingLine[a0i] - nextCol) >> 3;
    if (whole > 0) {
      // Whole bytes inside one run.
      if (whole > n - count) whole = n - count;
      memset(buffer + count, ((a0i & 1) ? 0 : 0xFF) ^ blackXOR, whole);
      count += whole;
      nextCol += whole << 3;
      continue;
    }
    buffer[count++] = (char)(nextRowByte() ^ blackXOR);
  }
  return count;
}

ByteString* CCITTFaxStream::getFilterText(int psLevel, const char* indent) {
  if (psLevel < 2) return nullptr;
  ByteString* text = source->getFilterText(psLevel, indent);
  if (!text) return nullptr;
  text->append(indent)->append("<< ");
  if (encoding != 0) text->appendFormat("/K {0:d} ", encoding);
  if (endOfLine) text->append("/EndOfLine true ");
  if (byteAlign) text->append("/EncodedByteAlign true ");
  text->appendFormat("/Columns {0:d} ", columns);
  if (rows != 0) text->appendFormat("/Rows {0:d} ", rows);
  if (!endOfBlock) text->append("/EndOfBlock false ");
  if (black) text->append("/BlackIs1 true ");
  text->append(">> /CCITTFaxDecode filter\n");
  return text;
}

bool CCITTFaxStream::isBinaryData(bool last) { return source->isBinaryData(true); }
