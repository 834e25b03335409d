/*
 * Reads decoded image data one row at a time and unpacks it to one byte per sample. The
 * constructor checks the sizes and allocates the row buffers; if it refuses, inputLine stays null
 * and nextLine answers the end. nextPixel walks through the current row and calls nextLine when it
 * is used up. The row buffer is reused, so a returned row holds only until the next one is read,
 * and calling nextLine between pixels replaces the row being walked.
 */
#include "engine/core/stream/ImageSampleReader.h"

#include <cstdlib>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/Stream.h"

ImageSampleReader::ImageSampleReader(Stream* str, int width, int nComps, int nBits)
    : str(str),
      width(width),
      nComps(nComps),
      nBits(nBits),
      nVals(0),
      inputLineSize(0),
      inputLine(nullptr),
      imgLine(nullptr),
      imgIdx(0) {
  // The sizes come from the image dictionary: compute them wide and refuse the impossible
  // ones here, before anything is allocated.
  long long vals = (long long)width * nComps;
  if (width <= 0 || nComps <= 0 || nBits <= 0 || nBits > 16 || vals > maxRowSamples) {
    reportError(errSyntaxError, -1, "Bad image size: {0:d} x {1:d} components of {2:d} bits", width, nComps,
                nBits);
    return;
  }
  nVals = (int)vals;
  // Each row begins on a byte boundary, so the size is rounded up: 10 samples of 1 bit take (10 +
  // 7) >> 3 = 2 bytes.
  inputLineSize = (int)((vals * nBits + 7) >> 3);
  inputLine = (unsigned char*)memAlloc(inputLineSize);
  if (nBits == 8) {
    imgLine = inputLine;
  } else {
    // The 1-bit expansion writes eight samples for each input byte, padding included. A row of 10
    // samples therefore needs 16 slots, or the last byte would be written past the end.
    int size = nBits == 1 ? (nVals + 7) & ~7 : nVals;
    imgLine = (unsigned char*)memAlloc(size);
  }
  // Marks the row as used up, so that the first nextPixel reads one.
  imgIdx = nVals;
}

ImageSampleReader::~ImageSampleReader() {
  if (imgLine != inputLine) free(imgLine);
  free(inputLine);
}

unsigned char* ImageSampleReader::nextLine() {
  if (!inputLine) return nullptr;
  if (str->readBlock((char*)inputLine, inputLineSize) != inputLineSize) return nullptr;
  switch (nBits) {
    case 1: {
      unsigned char* p = imgLine;
      for (int i = 0; i < inputLineSize; ++i, p += 8) {
        unsigned c = inputLine[i];
        p[0] = (c >> 7) & 1;
        p[1] = (c >> 6) & 1;
        p[2] = (c >> 5) & 1;
        p[3] = (c >> 4) & 1;
        p[4] = (c >> 3) & 1;
        p[5] = (c >> 2) & 1;
        p[6] = (c >> 1) & 1;
        p[7] = c & 1;
      }
      break;
    }
    case 8:
      break;
    case 16:
      for (int i = 0; i < nVals; ++i) imgLine[i] = inputLine[2 * i];
      break;
    default: {
      // 2 and 4 bits (and the unusual depths): the next nBits bits, most significant first;
      // depths above 8 keep their top 8 bits.
      unsigned mask = (1u << nBits) - 1;
      unsigned long long buf = 0;
      int bits = 0;
      int in = 0;
      // With 4 bits, the byte 0xA7 yields 10 and then 7. Bits already used stay in buf, and the
      // mask removes them. A 12-bit sample 0xABC is stored as 0xAB.
      for (int i = 0; i < nVals; ++i) {
        while (bits < nBits) {
          buf = (buf << 8) | inputLine[in++];
          bits += 8;
        }
        unsigned sample = (unsigned)(buf >> (bits - nBits)) & mask;
        bits -= nBits;
        imgLine[i] = (unsigned char)(nBits > 8 ? sample >> (nBits - 8) : sample);
      }
      break;
    }
  }
  return imgLine;
}

bool ImageSampleReader::nextPixel(unsigned char* out) {
  if (imgIdx >= nVals) {
    if (!nextLine()) return false;
    imgIdx = 0;
  }
  // nVals is a multiple of nComps, so a pixel never straddles two rows.
  for (int i = 0; i < nComps; ++i) out[i] = imgLine[imgIdx + i];
  imgIdx += nComps;
  return true;
}
