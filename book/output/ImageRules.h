// The book's image XObjects and attachments as plain code: what a JPEG file's frame header
// says of its components, how a bitmap's pixel format is stored, the size of its rows, the
// conversion of one row, and the Params of an embedded file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kv::book {

// Reads up to n bytes into buffer; the count read, 0 at the end of the data.
using ByteReader = std::function<size_t(unsigned char* buffer, size_t n)>;

// What the first frame header of JPEG data says.
struct JpegFrame {
  int marker = 0;     // 0xC0 baseline, 0xC1 extended, 0xC2 progressive, ...
  int precision = 0;  // bits per sample
  int width = 0;      // 0: not known before the scan data
  int height = 0;
  int components = 0;  // 1 grey, 3 YCbCr or RGB, 4 CMYK or YCCK
};

// Reads the first frame header of JPEG data into frame; false when the data is not JPEG, is
// cut short, or reaches scan data or its end without a frame header. Reads the data once,
// segment by segment, never past the header.
bool ReadJpegFrame(const ByteReader& read, JpegFrame* frame);

// Whether the document can carry the JPEG data unchanged as an 8-bit DeviceRGB DCTDecode
// image: Huffman-coded baseline, extended or progressive data of three 8-bit components and a
// size known from the header.
bool IsRgbJpegFrame(const JpegFrame& frame);

// Whether a JPEG file of fileSize bytes is believable as its frame header describes it: the
// decoded pixels at most kMaxJpegExpansion times the file. Real images stay far below; a header
// that lies about the size of a small file does not, and is left to a decoder to judge.
constexpr long long kMaxJpegExpansion = 4096;
bool JpegFrameFitsFile(const JpegFrame& frame, long long fileSize);

// The bitmap pixel formats the book stores as they are; every other one is read as 24-bit RGB.
constexpr int kPixelFormat1bppIndexed = 0x00030101;
constexpr int kPixelFormat8bppIndexed = 0x00030803;
constexpr int kPixelFormat24bppRGB = 0x00021808;
constexpr int kPixelFormat32bppARGB = 0x0026200A;

// The bits per pixel a bitmap of the format is stored with: 1, 8, 32 (RGB with an alpha soft
// mask) or 24.
int StoredBitsPerPixel(int pixelFormat);

// The bytes of one stored row: (width x bits + 7) / 8 for 1 and 8 bits, width x 3 for 24 and
// 32 bits (RGB). Computed in 64 bits; 0 when the image has no pixels or when its rows together
// exceed what one image stream holds (kMaxImageStreamBytes).
constexpr long long kMaxImageStreamBytes = 0x7FFFFFFF;
long long StoredRowBytes(int width, int height, int bitsPerPixel);

// One locked row into one stored row of width pixels: B, G, R, A to R, G, B (alpha dropped),
// the A bytes alone (the soft mask's row), and B, G, R to R, G, B.
void BgraRowToRgb(const unsigned char* bgra, int width, unsigned char* rgb);
void BgraRowToAlpha(const unsigned char* bgra, int width, unsigned char* alpha);
void BgrRowToRgb(const unsigned char* bgr, int width, unsigned char* rgb);

// Params Size of an attached file of fileSize bytes; 0 when the file is empty or too large for
// the entry (above 2^31 - 1 bytes), and such a file is not attached.
int AttachmentSize(long long fileSize);

// A local time as Params CreationDate and ModDate carry it: "%Y-%m-%d %H:%M:%S".
std::string AttachmentDateText(int year, int month, int day, int hour, int minute, int second);

}  // namespace kv::book
