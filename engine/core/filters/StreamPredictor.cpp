/*
 * Rebuilds predicted rows one at a time. The readers serve predLine from predIdx and call nextLine
 * when the row is used up; it fetches the next encoded row from source and decodes it over the row
 * above. Only the raw calls of source may be used, because its ordinary readers lead back into
 * this object. predLine begins with pixBytes zeros, which stand for the pixel left of the first
 * one and are never handed out.
 */
#include "engine/core/filters/StreamPredictor.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/Stream.h"

StreamPredictor::StreamPredictor(Stream* source, int predictor, int width, int nComps, int nBits)
    : source(source),
      predictor(predictor),
      width(width),
      nComps(nComps),
      nBits(nBits),
      nVals(0),
      pixBytes(0),
      rowBytes(0),
      predLine(nullptr),
      prevLine(nullptr),
      rawLine(nullptr),
      predIdx(0),
      ok(false),
      tooLarge(false) {
  // The limit of 32 components matches the running array in undoTiff. Returning here leaves ok and
  // tooLarge both false, which the owners take as reading without prediction.
  if (width <= 0 || nComps <= 0 || nBits <= 0 || nComps > 32 || nBits > 16) return;
  // Dividing first keeps width * nComps, and below it the row's bit count, inside an int.
  if (width >= 0x7FFFFFFF / nComps) return;
  nVals = width * nComps;
  if (nVals >= (0x7FFFFFFF - 8) / nBits) return;
  pixBytes = (nComps * nBits + 7) >> 3;
  // 100 pixels of three 8-bit components need 3 + 300 = 303 bytes.
  long long bytes = (long long)pixBytes + (((long long)nVals * nBits + 7) >> 3);
  if (bytes > maxRowBytes) {
    reportError(errSyntaxError, -1, "Predictor row of {0:lld} bytes is too large", bytes);
    tooLarge = true;
    return;
  }
  rowBytes = (int)bytes;
  predLine = (unsigned char*)memAlloc(rowBytes);
  memset(predLine, 0, rowBytes);
  prevLine = (unsigned char*)memAlloc(rowBytes);
  memset(prevLine, 0, rowBytes);
  rawLine = (unsigned char*)memAlloc(rowBytes);
  // An index at the row's end means no row is loaded, so the first read calls nextLine.
  predIdx = rowBytes;
  ok = true;
}

StreamPredictor::~StreamPredictor() {
  free(predLine);
  free(prevLine);
  free(rawLine);
}

void StreamPredictor::reset() {
  if (!ok) return;
  // The first row is predicted from zeros, so the last row of an earlier run must go. prevLine
  // needs no clearing, as it is copied afresh before each use.
  memset(predLine, 0, rowBytes);
  predIdx = rowBytes;
}

int StreamPredictor::readChar() {
  if (predIdx >= rowBytes && !nextLine()) return -1;
  return predLine[predIdx++];
}

int StreamPredictor::peekChar() {
  if (predIdx >= rowBytes && !nextLine()) return -1;
  return predLine[predIdx];
}

int StreamPredictor::readBlock(char* buffer, int n) {
  int count = 0;
  while (count < n) {
    if (predIdx >= rowBytes && !nextLine()) break;
    int take = rowBytes - predIdx;
    if (take > n - count) take = n - count;
    memcpy(buffer + count, predLine + predIdx, take);
    predIdx += take;
    count += take;
  }
  return count;
}

bool StreamPredictor::nextLine() {
  if (!ok) return false;
  int algorithm;
  if (predictor >= 10) {
    int tag = source->getRawChar();
    if (tag < 0) return false;
    // Each row starts with its own tag, where 0 to 4 select 10 to 14, so all predictor values from
    // 10 up act alike. Any other tag takes the default branch and is copied unchanged.
    algorithm = tag + 10;
  } else {
    algorithm = predictor;
  }

  // The row's encoded bytes come in one block read; the row above stays in predLine until
  // each byte is rebuilt over it, and prevLine keeps it for the predictors that look up-left.
  int want = rowBytes - pixBytes;
  int got = source->getRawBlock(rawLine, want);
  if (got <= 0) return false;
  // A short row keeps the row above in its missing bytes.
  unsigned char* row = predLine + pixBytes;
  const unsigned char* raw = rawLine;
  switch (algorithm) {
    case 11:
      // The byte to the left is already rebuilt; for the first pixel it is one of the leading
      // zeros.
      for (int i = 0; i < got; ++i) row[i] = (unsigned char)(row[i - pixBytes] + raw[i]);
      break;
    case 12:
      for (int i = 0; i < got; ++i) row[i] = (unsigned char)(row[i] + raw[i]);
      break;
    case 13:
      // row[i] still holds the byte above. The sum is an int, so 255 and 255 average to 255
      // without wrapping.
      for (int i = 0; i < got; ++i) row[i] = (unsigned char)(((row[i - pixBytes] + row[i]) >> 1) + raw[i]);
      break;
    case 14: {
      // The loop overwrites the row above, yet upperLeft needs a byte it has already passed, hence
      // the copy.
      memcpy(prevLine, predLine, pixBytes + got);
      const unsigned char* prev = prevLine + pixBytes;
      for (int i = 0; i < got; ++i) {
        int left = row[i - pixBytes], up = prev[i], upperLeft = prev[i - pixBytes];
        int p = left + up - upperLeft;
        int pa = abs(p - left), pb = abs(p - up), pc = abs(p - upperLeft);
        // Ties go to left, then up. With left 10, up 20 and upperLeft 15, p is 15 and the
        // distances are 5, 5 and 0, so upperLeft wins.
        int base = (pa <= pb && pa <= pc) ? left : pb <= pc ? up : upperLeft;
        row[i] = (unsigned char)(base + raw[i]);
      }
      break;
    }
    default:
      memcpy(row, raw, got);
      break;
  }

  if (predictor == 2) undoTiff();
  predIdx = pixBytes;
  return true;
}

void StreamPredictor::undoTiff() {
  if (nBits == 8) {
    // Bytes add modulo 256 to the same component one pixel back: in one component 10, 5, 250
    // becomes 10, 15, 9.
    for (int i = pixBytes; i < rowBytes; ++i) predLine[i] += predLine[i - nComps];
    return;
  }
  if (nBits == 16) {
    int step = 2 * nComps;
    for (int i = pixBytes; i + 1 < rowBytes; i += 2) {
      // Samples are stored high byte first and added whole, so a carry crosses bytes: 0x00FF +
      // 0x0002 gives 0x0101.
      unsigned sum =
          ((predLine[i] << 8) | predLine[i + 1]) + ((predLine[i - step] << 8) | predLine[i - step + 1]);
      predLine[i] = (unsigned char)(sum >> 8);
      predLine[i + 1] = (unsigned char)sum;
    }
    return;
  }
  // Packed samples: keep a running value per component and rewrite the row in place.
  unsigned mask = (1u << nBits) - 1;
  unsigned running[32] = {0};
  unsigned long long inBuf = 0, outBuf = 0;
  int inBits = 0, outBits = 0;
  int in = pixBytes, out = pixBytes;
  for (int i = 0; i < width; ++i) {
    for (int k = 0; k < nComps; ++k) {
      while (inBits < nBits) {
        inBuf = (inBuf << 8) | predLine[in++];
        inBits += 8;
      }
      unsigned sample = (unsigned)(inBuf >> (inBits - nBits)) & mask;
      inBits -= nBits;
      // With one 4-bit component, byte 0x3F holds 3 and 15; the sums are 3 and 18 & 15 = 2, so
      // 0x32 is written.
      running[k] = (running[k] + sample) & mask;
      outBuf = (outBuf << nBits) | running[k];
      outBits += nBits;
      while (outBits >= 8) {
        // Writing in place works because out never passes in: no more bits are written than were
        // read.
        predLine[out++] = (unsigned char)(outBuf >> (outBits - 8));
        outBits -= 8;
      }
    }
  }
  if (outBits > 0) {
    // The last partial byte keeps its unused low bits from the input.
    unsigned keep = (1u << (8 - outBits)) - 1;
    predLine[out] = (unsigned char)((outBuf << (8 - outBits)) | (predLine[out] & keep));
  }
}
