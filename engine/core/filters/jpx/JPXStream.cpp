#include "engine/core/filters/jpx/JPXStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/filters/jpx/JpxDecoder.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/BufStream.h"

// The largest image the decoded-image cache keeps is the budget of one decode as well.
long long JPXStream::imageBudget = RasterImageCache::maxImageBytes;

JPXStream::JPXStream(Stream* source)
    : FilterStream(new BufStream(source, 2)),
      image(nullptr),
      position(0),
      total(0),
      dataSource(source),
      opacityView(false),
      opacityType(0) {
  lookahead = (BufStream*)this->source;
}

JPXStream::~JPXStream() { close(); }

Stream* JPXStream::clone() {
  JPXStream* other = new JPXStream(dataSource->clone());
  other->opacityView = opacityView;
  other->opacityType = opacityType;
  return other;
}

void JPXStream::selectOpacity() {
  if (opacityView) return;
  opacityView = true;
  // An image decoded for the colours is not the one this view hands out.
  delete image;
  image = nullptr;
  position = total = 0;
}

int JPXStream::getStreamKind() { return streamKindJPX; }

void JPXStream::decodeImage() {
  // The whole compressed stream, read in pieces; its size is bounded like the image, since
  // a filter below (Flate, say) can make it arbitrarily large.
  std::vector<unsigned char> data;
  const int piece = 10240;
  dataSource->reset();
  for (;;) {
    size_t have = data.size();
    if ((long long)have + piece > imageBudget) {
      reportError(errSyntaxError, getPos(), "JPX stream too large to decode");
      setDecodeError(streamErrDamaged, "JPEG 2000 data is too large to decode");
      dataSource->close();
      return;
    }
    data.resize(have + piece);
    int got = dataSource->readBlock((char*)data.data() + have, piece);
    if (got < 0) got = 0;
    data.resize(have + (size_t)got);
    if (got < piece) break;
  }
  dataSource->close();
  if (!data.empty()) {
    image = JpxDecoder::decode(data.data(), data.size(), imageBudget, hasIndexedColorSpace(), opacityView);
  }
  if (!image) setDecodeError(streamErrDamaged, "JPEG 2000 data could not be decoded");
}

// An image whose dictionary gives an /Indexed colour space looks its samples up in that
// space's table: the file's own palette must not turn them into colours first.
bool JPXStream::hasIndexedColorSpace() {
  PdfDict* dict = getDictionary();
  if (!dict) return false;
  PdfObject space, family;
  dict->lookup("ColorSpace", &space);
  if (space.isArray() && space.getArray()->getLength() > 0) space.getArray()->get(0, &family);
  bool indexed =
      family.isName() && (strcmp(family.getName(), "Indexed") == 0 || strcmp(family.getName(), "I") == 0);
  family.release();
  space.release();
  return indexed;
}

void JPXStream::reset() {
  // An inline image cannot say where JPEG 2000 data ends: it reads as empty.
  if (!image && !dataSource->isEmbedded()) {
    clearDecodeError();
    decodeImage();
  }
  position = 0;
  total = image ? image->size() : 0;
}

void JPXStream::close() {
  delete image;
  image = nullptr;
  position = total = 0;
  source->close();
}

int JPXStream::readChar() {
  if (position >= total) return -1;
  return image->samples[position++];
}

int JPXStream::peekChar() {
  if (position >= total) return -1;
  return image->samples[position];
}

int JPXStream::readBlock(char* buffer, int n) {
  if (n <= 0 || position >= total) return 0;
  long long take = total - position;
  if (take > n) take = n;
  memcpy(buffer, image->samples + position, (size_t)take);
  position += take;
  return (int)take;
}

ByteString* JPXStream::getFilterText(int psLevel, const char* indent) { return nullptr; }

bool JPXStream::isBinaryData(bool last) { return source->isBinaryData(true); }

// --- Image information from the JP2 boxes or the codestream header ---------------------------

namespace {

// Big-endian unsigned value of n bytes; false at the end of the data.
bool readValue(Stream* in, int n, unsigned long long* out) {
  unsigned long long v = 0;
  for (int i = 0; i < n; ++i) {
    int c = in->readChar();
    if (c < 0) return false;
    v = (v << 8) | (unsigned)c;
  }
  *out = v;
  return true;
}

// Skips n bytes; false when the data ends first.
bool skipData(Stream* in, long long n) {
  while (n > 0) {
    int step = n > (1 << 30) ? (1 << 30) : (int)n;
    if (in->skipBytes(step) < step) return false;
    n -= step;
  }
  return true;
}

StreamColorMode enumeratedSpace(unsigned long long space, bool* mapped) {
  *mapped = true;
  switch (space) {
    case 0:   // bi-level
    case 17:  // greyscale
      return streamColorModeGray;
    case 12:  // CMYK
      return streamColorModeCMYK;
    case 16:  // sRGB
    case 20:  // e-sRGB
    case 21:  // ROMM-RGB
      return streamColorModeRGB;
    default:
      *mapped = false;
      return streamColorModeNone;
  }
}

const unsigned long long boxJp2Header = 0x6a703268;    // 'jp2h'
const unsigned long long boxImageHeader = 0x69686472;  // 'ihdr'
const unsigned long long boxColour = 0x636f6c72;       // 'colr'
const unsigned long long boxCodestream = 0x6a703263;   // 'jp2c'
const unsigned long long boxChannels = 0x63646566;     // 'cdef'

}  // namespace

void JPXStream::readCodestreamInfo(int* bits, StreamColorMode* mode, bool* haveBits, bool* haveMode) {
  Stream* in = lookahead;
  for (;;) {
    int c = in->readChar();
    if (c < 0) return;
    if (c != 0xFF) continue;
    // Fill bytes 0xFF before a marker, and 0x00 stuffed after an 0xFF, are no markers.
    do c = in->readChar();
    while (c == 0xFF);
    if (c < 0) return;
    if (c == 0x00) continue;
    if ((c >= 0x30 && c <= 0x3F) || c == 0x4F || c == 0x92 || c == 0x93 || c == 0xD9) continue;
    unsigned long long length;
    if (!readValue(in, 2, &length)) return;
    if (c == 0x51) {  // SIZ
      unsigned long long capabilities, size, n, depth;
      if (!readValue(in, 2, &capabilities)) return;
      for (int i = 0; i < 8; ++i)
        if (!readValue(in, 4, &size)) return;
      if (!readValue(in, 2, &n) || !readValue(in, 1, &depth)) return;
      *bits = (int)(depth & 0x7F) + 1;
      *haveBits = true;
      if (n == 1)
        *mode = streamColorModeGray;
      else if (n == 3)
        *mode = streamColorModeRGB;
      else if (n == 4)
        *mode = streamColorModeCMYK;
      if (n == 1 || n == 3 || n == 4) *haveMode = true;
      return;
    }
    if (length > 2 && !skipData(in, (long long)length - 2)) return;
  }
}

// A channel definition box: a count, then per channel its index, type (0 colour, 1 opacity,
// 2 premultiplied opacity) and association. The first opacity channel sets the type.
void JPXStream::readChannelDefinitions(long long dataLength) {
  Stream* in = lookahead;
  unsigned long long count;
  if (dataLength < 2 || !readValue(in, 2, &count)) return;
  long long left = dataLength - 2;
  for (unsigned long long i = 0; i < count && left >= 6; ++i, left -= 6) {
    unsigned long long channel, type, association;
    if (!readValue(in, 2, &channel) || !readValue(in, 2, &type) || !readValue(in, 2, &association)) return;
    if (opacityType == 0 && (type == 1 || type == 2)) opacityType = (int)type;
  }
  if (left > 0) skipData(in, left);
}

void JPXStream::queryImageInfo(int* bitsPerComponent, StreamColorMode* colorMode) {
  int bits = 0;
  StreamColorMode mode = streamColorModeNone;
  bool haveBits = false, haveMode = false;
  int modePrecedence = 0;
  opacityType = 0;
  Stream* in = lookahead;
  lookahead->reset();
  if (lookahead->peekChar() == 0xFF) {
    readCodestreamInfo(&bits, &mode, &haveBits, &haveMode);
  } else {
    for (;;) {
      unsigned long long length, type;
      if (!readValue(in, 4, &length) || !readValue(in, 4, &type)) break;
      long long dataLength;
      if (length == 1) {
        unsigned long long high, low;
        if (!readValue(in, 4, &high) || !readValue(in, 4, &low)) break;
        if (high != 0) {
          reportError(errSyntaxError, getPos(), "JPX stream contains a box larger than 2^32 bytes");
          break;
        }
        dataLength = (long long)low - 16;
      } else if (length == 0) {
        dataLength = 0;  // the box runs to the end of the data
      } else {
        dataLength = (long long)length - 8;
      }
      if (type == boxJp2Header) continue;  // a superbox: its boxes follow
      if (type == boxImageHeader) {
        unsigned long long height, width, nc, b, compression, unknownSpace, ipr;
        if (!readValue(in, 4, &height) || !readValue(in, 4, &width) || !readValue(in, 2, &nc) ||
            !readValue(in, 1, &b) || !readValue(in, 1, &compression) || !readValue(in, 1, &unknownSpace) ||
            !readValue(in, 1, &ipr))
          break;
        bits = (int)b + 1;
        haveBits = true;
        if (dataLength > 14 && !skipData(in, dataLength - 14)) break;
      } else if (type == boxColour) {
        unsigned long long method, precedence, approximation;
        if (!readValue(in, 1, &method) || !readValue(in, 1, &precedence) || !readValue(in, 1, &approximation))
          break;
        int signedPrecedence = (signed char)(unsigned char)precedence;
        if (method == 1 && dataLength >= 7) {
          unsigned long long space;
          if (!readValue(in, 4, &space)) break;
          bool mapped;
          StreamColorMode m = enumeratedSpace(space, &mapped);
          if (mapped && (!haveMode || signedPrecedence > modePrecedence)) {
            mode = m;
            modePrecedence = signedPrecedence;
            haveMode = true;
          }
          if (dataLength > 7 && !skipData(in, dataLength - 7)) break;
        } else if (dataLength > 3 && !skipData(in, dataLength - 3)) {
          break;
        }
      } else if (type == boxChannels) {
        readChannelDefinitions(dataLength);
      } else if (type == boxCodestream) {
        if (!haveBits || !haveMode) readCodestreamInfo(&bits, &mode, &haveBits, &haveMode);
        break;
      } else if (dataLength > 0 && !skipData(in, dataLength)) {
        break;
      }
    }
  }
  lookahead->close();
  if (haveBits) *bitsPerComponent = bits;
  if (haveMode) *colorMode = mode;
}
