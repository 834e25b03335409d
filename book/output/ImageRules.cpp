/*
 * Reads the frame header of JPEG data, and works out how bitmap rows and attachments are stored.
 * ReadJpegFrame walks the marker segments through a reader that only moves forward; the JpegFrame
 * it fills is what IsRgbJpegFrame and JpegFrameFitsFile judge. For bitmaps, the pixel format gives
 * the bits per pixel, these give the row size, and the row converters fill rows of that size.
 */
#include "book/output/ImageRules.h"

#include <climits>
#include <cstdio>

namespace kv::book {

namespace {

// Reads exactly n bytes; false when the data ends first.
bool ReadExactly(const ByteReader& read, unsigned char* buffer, size_t n) {
  while (n > 0) {
    const size_t got = read(buffer, n);
    // A reader may return fewer bytes than asked, hence the loop. More than n would make the
    // unsigned n wrap around.
    if (got == 0 || got > n) return false;
    buffer += got;
    n -= got;
  }
  return true;
}

// The reader cannot seek, so skipping means reading into a scratch buffer, at most 4096 bytes at a
// time.
bool Skip(const ByteReader& read, size_t n) {
  unsigned char scratch[4096];
  while (n > 0) {
    const size_t step = n < sizeof scratch ? n : sizeof scratch;
    if (!ReadExactly(read, scratch, step)) return false;
    n -= step;
  }
  return true;
}

// Start-of-frame markers: C0..CF except DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameMarker(int marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM, RST0..RST7, SOI.
bool StandsAlone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

}  // namespace

bool ReadJpegFrame(const ByteReader& read, JpegFrame* frame) {
  *frame = JpegFrame();
  unsigned char head[2];
  if (!ReadExactly(read, head, 2) || head[0] != 0xFF || head[1] != 0xD8) return false;
  // Every step consumes at least one byte, so the walk ends with the data.
  for (;;) {
    unsigned char byte;
    if (!ReadExactly(read, &byte, 1) || byte != 0xFF) return false;
    // Any number of 0xFF fill bytes may stand before a marker.
    do {
      if (!ReadExactly(read, &byte, 1)) return false;
    } while (byte == 0xFF);
    const int marker = byte;
    if (StandsAlone(marker)) continue;
    if (marker == 0xD9 || marker == 0xDA || marker == 0x00) return false;  // end or scan data first
    unsigned char length[2];
    if (!ReadExactly(read, length, 2)) return false;
    // The length is big-endian and counts its own two bytes, so a value below 2 is invalid and
    // size - 2 bytes follow.
    const size_t size = static_cast<size_t>(length[0]) << 8 | length[1];
    if (size < 2) return false;
    if (IsFrameMarker(marker)) {
      // Precision, height, width, then the component count.
      unsigned char header[6];
      // Eight is the two length bytes plus the six header bytes read here.
      if (size < 8 || !ReadExactly(read, header, 6)) return false;
      frame->marker = marker;
      frame->precision = header[0];
      frame->height = header[1] << 8 | header[2];
      frame->width = header[3] << 8 | header[4];
      frame->components = header[5];
      return true;
    }
    if (!Skip(read, size - 2)) return false;
  }
}

bool IsRgbJpegFrame(const JpegFrame& frame) {
  return frame.marker >= 0xC0 && frame.marker <= 0xC2 && frame.precision == 8 && frame.components == 3 &&
         frame.width > 0 && frame.height > 0;
}

bool JpegFrameFitsFile(const JpegFrame& frame, long long fileSize) {
  if (frame.width <= 0 || frame.height <= 0 || frame.components <= 0 || fileSize <= 0) return false;
  const long long decoded = static_cast<long long>(frame.width) * frame.height * frame.components;
  // For 4096 x 4096 pixels of 3 components, 50331648 / 4096 asks for a file of at least 12288
  // bytes.
  return decoded / kMaxJpegExpansion <= fileSize;
}

int StoredBitsPerPixel(int pixelFormat) {
  switch (pixelFormat) {
    case kPixelFormat1bppIndexed:
      return 1;
    case kPixelFormat8bppIndexed:
      return 8;
    case kPixelFormat32bppARGB:
      return 32;
    default:
      return 24;
  }
}

long long StoredRowBytes(int width, int height, int bitsPerPixel) {
  if (width < 1 || height < 1) return 0;
  // Indexed rows round up to whole bytes: 10 pixels of 1 bit take 17 / 8 = 2 bytes.
  const long long row = bitsPerPixel == 1 || bitsPerPixel == 8
                            ? (static_cast<long long>(width) * bitsPerPixel + 7) / 8
                            : static_cast<long long>(width) * 3;
  // Dividing the limit avoids multiplying row by height. At 30000 x 30000 in RGB, a row of 90000
  // exceeds 2147483647 / 30000 = 71582, so the result is 0.
  if (row > kMaxImageStreamBytes / height) return 0;
  return row;
}

void BgraRowToRgb(const unsigned char* bgra, int width, unsigned char* rgb) {
  for (int x = 0; x < width; ++x, bgra += 4, rgb += 3) {
    rgb[0] = bgra[2];
    rgb[1] = bgra[1];
    rgb[2] = bgra[0];
  }
}

void BgraRowToAlpha(const unsigned char* bgra, int width, unsigned char* alpha) {
  for (int x = 0; x < width; ++x) alpha[x] = bgra[4 * x + 3];
}

void BgrRowToRgb(const unsigned char* bgr, int width, unsigned char* rgb) {
  for (int x = 0; x < width; ++x, bgr += 3, rgb += 3) {
    rgb[0] = bgr[2];
    rgb[1] = bgr[1];
    rgb[2] = bgr[0];
  }
}

int AttachmentSize(long long fileSize) {
  // 2147483647 bytes still pass; one more gives 0.
  return fileSize >= 1 && fileSize <= INT_MAX ? static_cast<int>(fileSize) : 0;
}

std::string AttachmentDateText(int year, int month, int day, int hour, int minute, int second) {
  // Six ints of at most 11 characters, five separators and the terminator need 72 bytes.
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

}  // namespace kv::book
