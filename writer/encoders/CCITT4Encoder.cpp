/*
 * Codes 1-bit rows as CCITT Group 4 by letting libtiff write a one-strip TIFF into an XBuffer. The
 * client procedures turn libtiff's file calls into buffer calls; open sets the tags and sizes the
 * row buffer, write gathers pieces into whole rows, and close pads the last row, finds the strip
 * in the memory image and passes it on. Nothing reaches the next link before close.
 */
#include "writer/encoders/CCITT4Encoder.h"

#include <tiffio.h>

#include <cstring>

#include "engine/core/base/XBuffer.h"

namespace {

// libtiff's client procedures over the memory image.
tmsize_t readProc(thandle_t, void*, tmsize_t) { return 0; }

tmsize_t writeProc(thandle_t h, void* data, tmsize_t size) {
  XBuffer* b = (XBuffer*)h;
  // putData takes an int, so a larger size is refused before the cast could wrap it.
  if (size < 0 || size > 0x7FFFFFFF) return -1;
  return b->putData(data, (int)size);
}

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
  XBuffer* b = (XBuffer*)h;
  long long target;
  switch (whence) {
    case SEEK_SET:
      target = (long long)offset;
      break;
    case SEEK_CUR:
      // A backward seek arrives as a huge unsigned offset; the cast to a signed 64-bit value makes
      // it negative again, so position 100 and offset -8 give 92.
      target = (long long)b->position + (long long)offset;
      break;
    case SEEK_END:
      target = (long long)b->length + (long long)offset;
      break;
    default:
      return (toff_t)-1;
  }
  if (target < 0 || target > 0x7FFFFFFF) return (toff_t)-1;
  return b->seek((int)target) < 0 ? (toff_t)-1 : (toff_t)target;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return ((XBuffer*)h)->length; }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

}  // namespace

CCITT4Encoder::CCITT4Encoder(CEncoder* nextA, int widthA, int heightA, int)
    : CEncoder(nextA), width(widthA), height(heightA) {
  image = new XBuffer(4096u, 4096);
}

CCITT4Encoder::~CCITT4Encoder() {
  // Closing makes libtiff write what is still pending through writeProc, so it must come before
  // the image is deleted. After close() both tiff and image are already null.
  if (tiff) TIFFClose((TIFF*)tiff);
  delete image;
  delete[] rowBuffer;
}

int CCITT4Encoder::open() {
  isOpen = true;
  if (next) next->open();
  if (width <= 0 || height <= 0 || width > 1 << 20 || height > 1 << 20) return 0;
  TIFF* t = TIFFClientOpen("BMP2TIFF", "w", (thandle_t)image, readProc, writeProc, seekProc, closeProc,
                           sizeProc, mapProc, unmapProc);
  if (!t) return 0;
  tiff = t;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, (uint32_t)width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, (uint32_t)height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One strip holds all rows, so close finds the whole coded image in entry 0 of the strip arrays.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, (uint32_t)height);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  rowLength = (int)TIFFScanlineSize(t);
  if (rowLength <= 0) return 0;
  // The first half collects an incomplete row between calls; the second half is scratch for whole
  // rows taken straight from the caller.
  rowBuffer = new unsigned char[2 * (size_t)rowLength];
  return 1;
}

bool CCITT4Encoder::writeRow(const unsigned char* row) {
  if (nextRow >= height) return true;  // rows beyond the image are dropped
  TIFFWriteScanline((TIFF*)tiff, (void*)row, (uint32_t)nextRow++, 0);
  if (image->error) error = image->error;
  return error == 0;
}

int CCITT4Encoder::write(const char* data, int len) {
  if (!isOpen || error || !tiff || len <= 0) return 0;
  const unsigned char* p = (const unsigned char*)data;
  int left = len;
  // With rowLength 126 and fill 100, a piece of 300 bytes first gives 26 to finish the row, then
  // two whole rows of 126, and the last 22 wait in rowBuffer.
  if (fill > 0) {
    int take = rowLength - fill < left ? rowLength - fill : left;
    memcpy(rowBuffer + fill, p, (size_t)take);
    fill += take;
    p += take;
    left -= take;
    if (fill == rowLength) {
      fill = 0;
      if (!writeRow(rowBuffer)) return 0;
    }
  }
  while (left >= rowLength) {
    // libtiff may change the bytes it is given; a copy keeps the caller's intact.
    memcpy(rowBuffer + rowLength, p, (size_t)rowLength);
    if (!writeRow(rowBuffer + rowLength)) return 0;
    p += rowLength;
    left -= rowLength;
  }
  if (left > 0) {
    memcpy(rowBuffer, p, (size_t)left);
    fill = left;
  }
  total += len;
  return len;
}

int CCITT4Encoder::close() {
  if (!isOpen) return 0;
  bool ok = error == 0 && tiff != nullptr;
  // A last row cut short is completed with zero bits, which are white.
  if (ok && fill > 0) {
    memset(rowBuffer + fill, 0, (size_t)(rowLength - fill));
    ok = writeRow(rowBuffer);
    fill = 0;
  }
  long long stripOffset = -1, stripBytes = -1;
  if (tiff) {
    TIFF* t = (TIFF*)tiff;
    // The strip's place is read before the directory is written: writing it starts a new,
    // empty one.
    if (ok && TIFFFlushData(t)) {
      uint64_t* offsets = nullptr;
      uint64_t* counts = nullptr;
      if (TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets) &&
          TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts) && offsets && counts) {
        stripOffset = (long long)offsets[0];
        stripBytes = (long long)counts[0];
      }
    }
    TIFFClose(t);
    tiff = nullptr;
  }
  // Only the coded strip goes on, not the directory libtiff writes after it.
  if (ok && stripOffset >= 0 && stripBytes >= 0 && stripOffset + stripBytes <= image->length) {
    ok = passOn((const char*)image->data + stripOffset, (int)stripBytes);
  } else {
    ok = false;
  }
  // Gives a failure without a code of its own, such as a strip that was not found, a nonzero
  // error.
  if (!ok && !error) error = 1;
  delete image;
  image = nullptr;
  closeNext();
  isOpen = false;
  return ok ? 1 : 0;
}
