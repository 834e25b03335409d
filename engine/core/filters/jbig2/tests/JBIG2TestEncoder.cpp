/*
 * Builds JBIG2 test streams from small bilevel images, along with the bytes a decoder should give
 * back for them. Pixels go through a region coder, which turns each one into a context number and
 * a bit for the arithmetic coder, or through libtiff for MMR; the coded bytes are then framed with
 * region and segment headers. The context arrays belong to the caller and adapt as bits are coded,
 * so the order of coding calls is part of the format. Finish an arithmetic coder once, after its
 * last decision.
 */
#include "engine/core/filters/jbig2/tests/JBIG2TestEncoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Rows are padded to whole bytes with zero bits, leftmost pixel in the top bit. At width 13 a row
// takes 2 bytes, and column 12 is mask 0x08 of the second.
JBBytes JBImage::packed() const {
  int line = (width + 7) / 8;
  JBBytes out((size_t)line * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y)) out[(size_t)y * line + x / 8] |= (uint8_t)(0x80 >> (x % 8));
  return out;
}

// The same arguments give the same image, so a failing test can be repeated. Width and height must
// be above zero because both are used as divisors. Rectangles may run past the right and bottom
// edges, so set() is called with coordinates outside the image.
JBImage makeTestImage(int width, int height, unsigned seed, int density) {
  JBImage image(width, height);
  unsigned s = seed * 2654435761u + 1;
  auto next = [&]() {
    s = s * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the result is taken from the
    // higher ones.
    return (s >> 16) & 0x7FFF;
  };
  // Rectangles and strokes like glyphs, then a sprinkle of noise.
  int blobs = width * height / 200 + 1;
  for (int b = 0; b < blobs; ++b) {
    int x0 = (int)(next() % (unsigned)width), y0 = (int)(next() % (unsigned)height);
    int w = 1 + (int)(next() % 6), h = 1 + (int)(next() % 9);
    // Pixels where x + y is not a multiple of 3 are set without drawing a number; the others are
    // set in about density percent of cases. The short circuit decides how many numbers are used
    // up, so reordering the test would change the rest of the image.
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if ((x + y) % 3 || (int)(next() % 100) < density) image.set(x, y, 1);
  }
  for (int i = 0; i < width * height / 50; ++i)
    image.set((int)(next() % (unsigned)width), (int)(next() % (unsigned)height), 1);
  return image;
}

namespace {
// One adaptation state: the size of the less probable interval, the next state after a more or
// less probable symbol, and whether the latter also flips which bit counts as more probable.
struct QeEntry {
  uint16_t qe;
  uint8_t nmps, nlps, sw;
};
// States refer to each other by index, so the order is fixed. State 45 stays put on more probable
// symbols, and state 46 leads back to itself and never adapts.
const QeEntry qeTable[47] = {
    {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
    {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
    {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
    {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
    {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
    {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
    {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
    {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
    {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
    {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0}};
}  // namespace

// The output starts with a dummy byte so that byteOut() has a previous byte to look at from the
// start; finish() drops it.
MQEncoder::MQEncoder() : c(0), a(0x8000), ct(12), out(1, 0) {}

// Moves the top bits of the register to the output. After a 0xFF byte only 7 bits go out, leaving
// a zero top bit that can absorb a later carry, so a carry never has to travel back through a
// 0xFF.
void MQEncoder::byteOut() {
  // This reference dies at the next push_back, so it must not be used after one.
  uint8_t& b = out.back();
  if (b == 0xFF) {
    out.push_back((uint8_t)(c >> 20));
    c &= 0xFFFFF;
    ct = 7;
  } else if (c < 0x8000000) {
    out.push_back((uint8_t)(c >> 19));
    c &= 0x7FFFF;
    ct = 8;
  } else {
    // Bit 27 of the register is a carry into the byte already written. If that turns it into 0xFF,
    // the next byte has to be a 7-bit one.
    ++b;
    if (b == 0xFF) {
      // Clears the carry just added; otherwise it would land in the top bit of the 7-bit byte. In
      // the 8-bit case below, the cast drops it.
      c &= 0x7FFFFFF;
      out.push_back((uint8_t)(c >> 20));
      c &= 0xFFFFF;
      ct = 7;
    } else {
      out.push_back((uint8_t)(c >> 19));
      c &= 0x7FFFF;
      ct = 8;
    }
  }
}

// Called with the interval below 0x8000, so at least one shift is due and the test can come last.
void MQEncoder::renorm() {
  do {
    a <<= 1;
    c <<= 1;
    if (--ct == 0) byteOut();
  } while (!(a & 0x8000));
}

// A context byte holds the state index times two plus the more probable bit, so a zeroed array
// starts in state 0 expecting 0. Example: the first 0 bit makes the interval 0x8000 - 0x5601 =
// 0x29FF, which is less than 0x5601, so the two parts swap and the interval becomes 0x5601. The
// context byte becomes 2, and one shift gives 0xAC02.
void MQEncoder::encode(std::vector<uint8_t>& contexts, unsigned cx, int bit) {
  uint8_t& state = contexts[cx];
  unsigned index = state >> 1;
  int mps = state & 1;
  const QeEntry& e = qeTable[index];
  uint32_t qe = e.qe;
  a -= qe;
  if (bit == mps) {
    if (!(a & 0x8000)) {
      if (a < qe)
        a = qe;
      else
        c += qe;
      // The state advances on a more probable symbol only when the interval needs renormalising; a
      // less probable one always moves it.
      state = (uint8_t)((e.nmps << 1) | mps);
      renorm();
    } else {
      c += qe;
    }
  } else {
    if (a < qe)
      c += qe;
    else
      a = qe;
    state = (uint8_t)((e.nlps << 1) | (e.sw ? 1 - mps : mps));
    renorm();
  }
}

// Codes a sign, a range prefix and an offset, each bit in a context made of the bits before it.
// The array needs 512 entries: once prev reaches 256 it keeps the last eight bits under a fixed
// top bit.
void MQEncoder::encodeInteger(std::vector<uint8_t>& contexts, int value, bool oob) {
  unsigned prev = 1;
  auto put = [&](int bit) {
    encode(contexts, prev, bit);
    if (prev < 256)
      prev = (prev << 1) | (unsigned)bit;
    else
      prev = (((prev << 1) | (unsigned)bit) & 0x1FF) | 0x100;
  };
  // Out of band is written as minus zero, a pattern that no real value gives because zero has sign
  // 0.
  if (oob) {
    put(1);
    put(0);
    put(0);
    put(0);
    return;
  }
  int sign = value < 0;
  // Negating as unsigned keeps the most negative int well defined.
  uint32_t magnitude = sign ? 0u - (uint32_t)value : (uint32_t)value;
  // Example: -5 has magnitude 5 and falls in the second range, so it is coded as sign 1, prefix 10
  // and 5 - 4 = 1 in four bits, 0001. The last two ranges share four leading ones and differ in
  // the fifth bit.
  static const struct {
    uint32_t limit;
    int prefixBits, bits;
    uint32_t offset;
  } ranges[] = {{4, 1, 2, 0},    {20, 2, 4, 4},      {84, 3, 6, 20},
                {340, 4, 8, 84}, {4436, 5, 12, 340}, {0xFFFFFFFF, 5, 32, 4436}};
  put(sign);
  for (const auto& r : ranges) {
    if (magnitude < r.limit || r.bits == 32) {
      for (int i = 0; i < r.prefixBits - 1; ++i) put(1);
      if (r.bits != 32)
        put(0);
      else
        put(1);
      uint32_t v = magnitude - r.offset;
      for (int i = r.bits - 1; i >= 0; --i) put((v >> i) & 1);
      return;
    }
  }
}

// The leading 1 in prev keeps prefixes of different lengths apart, so the array needs 2^codeLength
// entries. A code length of 0 writes nothing.
void MQEncoder::encodeSymbolId(std::vector<uint8_t>& contexts, unsigned id, unsigned codeLength) {
  unsigned prev = 1;
  for (int i = (int)codeLength - 1; i >= 0; --i) {
    int bit = (id >> i) & 1;
    encode(contexts, prev, bit);
    prev = (prev << 1) | (unsigned)bit;
  }
}

JBBytes MQEncoder::finish(bool marker) {
  // Set as many trailing bits to 1 as the interval allows, then push out the register.
  uint32_t temp = c + a;
  c |= 0xFFFF;
  // Example: with c = 0 and a = 0x8000, filling the low bits gives 0xFFFF, which is outside the
  // interval, so it falls back to 0x7FFF.
  if (c >= temp) c -= 0x8000;
  c <<= ct;
  byteOut();
  c <<= ct;
  byteOut();
  JBBytes result(out.begin() + 1, out.end());
  // A final 0xFF is dropped because the marker begins with that byte, and a decoder supplies it
  // itself when there is no marker.
  if (!result.empty() && result.back() == 0xFF) result.pop_back();
  if (marker) {
    result.push_back(0xFF);
    result.push_back(0xAC);
  }
  return result;
}

namespace {
// Gathers the neighbours of a pixel into a number of 16 bits for template 0, 13 for template 1 and
// 10 for the others. The bit order has to match the decoder's, since the row flags in
// encodeGeneric() share the same array under fixed context numbers.
unsigned genericContext(const JBImage& im, int x, int y, int templ, const int* atx, const int* aty) {
  auto p = [&](int dx, int dy) -> unsigned {
    // Pixels at or after the current one are not coded yet.
    if (dy > 0 || (dy == 0 && dx >= 0)) return 0;
    return (unsigned)im.at(x + dx, y + dy);
  };
  switch (templ) {
    case 0:
      return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | p(atx[0], aty[0]) << 4 |
             p(2, -1) << 5 | p(1, -1) << 6 | p(0, -1) << 7 | p(-1, -1) << 8 | p(-2, -1) << 9 |
             p(atx[1], aty[1]) << 10 | p(atx[2], aty[2]) << 11 | p(1, -2) << 12 | p(0, -2) << 13 |
             p(-1, -2) << 14 | p(atx[3], aty[3]) << 15;
    case 1:
      return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(atx[0], aty[0]) << 3 | p(2, -1) << 4 |
             p(1, -1) << 5 | p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 | p(2, -2) << 9 |
             p(1, -2) << 10 | p(0, -2) << 11 | p(-1, -2) << 12;
    case 2:
      return p(-1, 0) | p(-2, 0) << 1 | p(atx[0], aty[0]) << 2 | p(1, -1) << 3 | p(0, -1) << 4 |
             p(-1, -1) << 5 | p(-2, -1) << 6 | p(1, -2) << 7 | p(0, -2) << 8 | p(-1, -2) << 9;
    default:
      return p(-1, 0) | p(-2, 0) << 1 | p(-3, 0) << 2 | p(-4, 0) << 3 | p(atx[0], aty[0]) << 4 |
             p(1, -1) << 5 | p(0, -1) << 6 | p(-1, -1) << 7 | p(-2, -1) << 8 | p(-3, -1) << 9;
  }
}
}  // namespace

// Codes the pixels row by row from the left. The contexts are passed in so that several images can
// go through one coder with what it has learned, as the planes of a halftone do.
void encodeGeneric(MQEncoder& enc, std::vector<uint8_t>& contexts, const JBImage& source, int templ,
                   bool tpgdon, const int* atx, const int* aty, const JBImage* skip) {
  static const unsigned tpContext[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  // Skipped pixels are never sent, so they are cleared in a copy first; the contexts of their
  // neighbours must see 0 there, as the decoder does.
  JBImage image = source;
  if (skip)
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (skip->at(x, y)) image.set(x, y, 0);
  int ltp = 0;
  for (int y = 0; y < image.height; ++y) {
    if (tpgdon) {
      bool same = true;
      for (int x = 0; x < image.width && same; ++x) same = image.at(x, y) == image.at(x, y - 1);
      // What is coded is whether the flag changed, not the flag. Rows that are different, same,
      // same, different from the one above give 0, 1, 0, 1.
      enc.encode(contexts, tpContext[templ], (int)same != ltp);
      ltp = same;
      if (ltp) continue;
    }
    for (int x = 0; x < image.width; ++x) {
      if (skip && skip->at(x, y)) continue;
      enc.encode(contexts, genericContext(image, x, y, templ, atx, aty), image.at(x, y));
    }
  }
}

// Codes an image as changes to a reference whose origin lies at (dx, dy) in it. Contexts mix
// pixels already coded with reference pixels from all around the current one, which the decoder
// has in full.
void encodeRefinement(MQEncoder& enc, std::vector<uint8_t>& contexts, const JBImage& image,
                      const JBImage& reference, int dx, int dy, int templ, bool tpgron, const int* atx,
                      const int* aty) {
  auto ref = [&](int x, int y) -> unsigned { return (unsigned)reference.at(x - dx, y - dy); };
  // True when the 3 by 3 reference pixels around the position agree; value is written only then.
  auto uniform = [&](int x, int y, int* value) {
    int v = (int)ref(x, y);
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        if ((int)ref(x + i, y + j) != v) return false;
    *value = v;
    return true;
  };
  int ltp = 0;
  for (int y = 0; y < image.height; ++y) {
    auto cur = [&](int x2, int y2) -> unsigned {
      if (y2 > y || (y2 == y && x2 >= 0 && false)) return 0;
      return (unsigned)image.at(x2, y2);
    };
    // A row is typical when each pixel over a uniform reference patch has that patch's value.
    // Those pixels are then left out below, while the rest of the row is still coded.
    if (tpgron) {
      bool typical = true;
      for (int x = 0; x < image.width && typical; ++x) {
        int v;
        if (uniform(x, y, &v) && image.at(x, y) != v) typical = false;
      }
      // The decoder's refinementTpContext: 0x0040 for template 1, as the peers decode it
      // (refinement-page-t1-tpgron-dots tells it from 0x0080).
      enc.encode(contexts, templ == 0 ? 0x0100 : 0x0040, (int)typical != ltp);
      ltp = typical;
    }
    for (int x = 0; x < image.width; ++x) {
      int v;
      if (ltp && uniform(x, y, &v)) continue;
      unsigned cx;
      auto coded = [&](int x2, int y2) -> unsigned {
        if (y2 > y || (y2 == y && x2 >= x)) return 0;
        return cur(x2, y2);
      };
      // Template 0 gives 13 context bits with two adaptive pixels, one in the image and one in the
      // reference. Template 1 gives 10 bits and does not use atx or aty.
      if (templ == 0) {
        cx = coded(x - 1, y) | coded(x + 1, y - 1) << 1 | coded(x, y - 1) << 2 |
             coded(x + atx[0], y + aty[0]) << 3 | ref(x + 1, y + 1) << 4 | ref(x, y + 1) << 5 |
             ref(x - 1, y + 1) << 6 | ref(x + 1, y) << 7 | ref(x, y) << 8 | ref(x - 1, y) << 9 |
             ref(x + 1, y - 1) << 10 | ref(x, y - 1) << 11 | ref(x + atx[1], y + aty[1]) << 12;
      } else {
        cx = coded(x - 1, y) | coded(x + 1, y - 1) << 1 | coded(x, y - 1) << 2 | coded(x - 1, y - 1) << 3 |
             ref(x + 1, y + 1) << 4 | ref(x, y + 1) << 5 | ref(x + 1, y) << 6 | ref(x, y) << 7 |
             ref(x - 1, y) << 8 | ref(x, y - 1) << 9;
      }
      enc.encode(contexts, cx, image.at(x, y));
    }
  }
}

// Writes the low n bits of value, highest first. Leftover bits stay in acc until a later call
// fills the byte, so codes may straddle bytes.
void HuffWriter::bits(uint32_t value, unsigned n) {
  for (int i = (int)n - 1; i >= 0; --i) {
    acc = (acc << 1) | ((value >> i) & 1);
    if (++held == 8) {
      out.push_back((uint8_t)acc);
      acc = held = 0;
    }
  }
}

void HuffWriter::align() {
  if (held) bits(0, 8 - held);
}

// Takes the first line whose range holds v and writes its prefix, then the distance from the
// line's value. The prefixes must already be assigned in the table.
void HuffWriter::value(const JBIG2HuffLine* table, int v) {
  for (const JBIG2HuffLine* line = table; line->rangeLength != jbig2HuffEOT; ++line) {
    if (line->rangeLength == jbig2HuffOOB) continue;
    if (line->rangeLength == jbig2HuffLow) {
      // The lower range counts downwards: with a line value of -1, v = -3 is written as 2 in 32
      // bits.
      if (v <= line->value) {
        bits(line->prefix, line->prefixLength);
        bits((uint32_t)((long long)line->value - v), 32);
        return;
      }
      continue;
    }
    long long low = line->value;
    // Worked out in 64 bits, since the end of a wide range could overflow an int. A 32-bit range
    // is the open upper one and ends at the largest int.
    long long high = line->rangeLength >= 32 ? 0x7FFFFFFFLL : low + (1LL << line->rangeLength) - 1;
    if (v >= low && v <= high) {
      bits(line->prefix, line->prefixLength);
      if (line->rangeLength) bits((uint32_t)(v - low), line->rangeLength);
      return;
    }
  }
  abort();  // the table cannot code this value: a fault of the test itself
}

void HuffWriter::oob(const JBIG2HuffLine* table) {
  for (const JBIG2HuffLine* line = table; line->rangeLength != jbig2HuffEOT; ++line) {
    if (line->rangeLength == jbig2HuffOOB) {
      bits(line->prefix, line->prefixLength);
      return;
    }
  }
  abort();
}

namespace {
// An in-memory file for libtiff, so that the MMR coder needs no temporary files.
struct MemFile {
  JBBytes data;
  toff_t pos = 0;
};
tmsize_t memRead(thandle_t h, void* buf, tmsize_t n) {
  MemFile* f = (MemFile*)h;
  // A seek may leave the position past the end; returning here keeps the unsigned subtraction
  // below from wrapping.
  if (f->pos >= f->data.size()) return 0;
  tmsize_t take = std::min<tmsize_t>(n, (tmsize_t)(f->data.size() - f->pos));
  memcpy(buf, f->data.data() + f->pos, (size_t)take);
  f->pos += take;
  return take;
}
tmsize_t memWrite(thandle_t h, void* buf, tmsize_t n) {
  MemFile* f = (MemFile*)h;
  // Grows the file only when a write passes its end, so libtiff can go back and patch its header
  // without cutting off what follows.
  if (f->pos + n > f->data.size()) f->data.resize(f->pos + n);
  memcpy(f->data.data() + f->pos, buf, (size_t)n);
  f->pos += n;
  return n;
}
toff_t memSeek(thandle_t h, toff_t off, int whence) {
  MemFile* f = (MemFile*)h;
  if (whence == SEEK_SET)
    f->pos = off;
  else if (whence == SEEK_CUR)
    f->pos += off;
  else
    f->pos = f->data.size() + off;
  return f->pos;
}
// Nothing to free: the MemFile belongs to encodeMMR(), which opens it a second time after closing
// it.
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return ((MemFile*)h)->data.size(); }
// Returning 0 tells libtiff that the file cannot be mapped, so it falls back on memRead.
int memMap(thandle_t, void**, toff_t*) { return 0; }
void memUnmap(thandle_t, void*, toff_t) {}
}  // namespace

// Writes the image as a Group 4 TIFF in memory, then reopens it and takes out the raw coded strip.
// The result is empty if a step fails.
JBBytes encodeMMR(const JBImage& image) {
  MemFile file;
  JBBytes result;
  TIFFSetWarningHandler(nullptr);
  TIFF* tif =
      TIFFClientOpen("mmr", "w", &file, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
  if (!tif) return result;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, (uint32_t)image.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, (uint32_t)image.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // A set bit means black here, as in packed().
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  // One strip for the whole image, so that strip 0 holds all the coded rows as one run of data.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, (uint32_t)image.height);
  JBBytes rows = image.packed();
  int line = (image.width + 7) / 8;
  bool ok = true;
  for (int y = 0; y < image.height && ok; ++y)
    ok = TIFFWriteScanline(tif, rows.data() + (size_t)y * line, (uint32_t)y, 0) >= 0;
  // Closing writes out the pending strip and the directory, so it has to come before the file is
  // reopened for reading.
  TIFFClose(tif);
  if (!ok) return result;
  file.pos = 0;
  tif = TIFFClientOpen("mmr", "r", &file, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
  if (!tif) return result;
  tmsize_t size = TIFFRawStripSize(tif, 0);
  if (size > 0) {
    result.resize((size_t)size);
    if (TIFFReadRawStrip(tif, 0, result.data(), size) != size) result.clear();
  }
  TIFFClose(tif);
  return result;
}

// Writes one segment header and its data. A length of 0 or more is written as it stands, even if
// it disagrees with the data, so tests can forge it; a negative one means the real size.
void JBSegmentWriter::segment(uint32_t number, unsigned type, const std::vector<uint32_t>& refs,
                              const JBBytes& data, long long length) {
  u32(number);
  u8(type);
  if (refs.size() < 5) {
    // Up to four references fit the short form, with the count in the top three bits. Five take
    // the long form: 0xE0000005 and then (5 + 8) / 8 = 1 retention byte.
    u8((unsigned)refs.size() << 5);
  } else {
    u32(0xE0000000u | (uint32_t)refs.size());
    for (size_t i = 0; i < (refs.size() + 8) / 8; ++i) u8(0);
  }
  for (uint32_t r : refs) {
    // The width of a reference follows from this segment's own number, not from the number
    // referred to.
    if (number <= 256)
      u8(r);
    else if (number <= 65536)
      u16(r);
    else
      u32(r);
  }
  // The page number takes one byte because the type byte above leaves bit 0x40 clear, which holds
  // for types below 64.
  u8(1);
  u32(length >= 0 ? (uint32_t)length : (uint32_t)data.size());
  bytes(data);
}

void JBSegmentWriter::pageInfo(uint32_t number, uint32_t width, uint32_t height, int defaultPixel,
                               unsigned striping) {
  JBSegmentWriter d;
  d.u32(width);
  d.u32(height);
  d.u32(0);
  d.u32(0);
  d.u8(defaultPixel ? 0x04 : 0x00);
  d.u16(striping);
  segment(number, 48, {}, d.out);
}

void JBSegmentWriter::endOfStripe(uint32_t number, uint32_t row) {
  JBSegmentWriter d;
  d.u32(row);
  segment(number, 50, {}, d.out);
}

// Gives the 17 bytes that open a region segment's data. Negative positions are stored in two's
// complement.
JBBytes regionInfo(uint32_t w, uint32_t h, int x, int y, unsigned op) {
  JBSegmentWriter d;
  d.u32(w);
  d.u32(h);
  d.u32((uint32_t)x);
  d.u32((uint32_t)y);
  d.u8(op);
  return d.out;
}

JBBytes genericRegionData(const JBImage& image, int x, int y, unsigned op, bool mmr, int templ, bool tpgdon,
                          const int* atx, const int* aty) {
  JBSegmentWriter d;
  d.bytes(regionInfo((uint32_t)image.width, (uint32_t)image.height, x, y, op));
  // Bit 0 is MMR, bits 1 and 2 the template, bit 3 typical prediction: template 2 with prediction
  // gives 0x0C.
  d.u8((mmr ? 1 : 0) | (templ << 1) | (tpgdon ? 8 : 0));
  if (mmr) {
    d.bytes(encodeMMR(image));
    return d.out;
  }
  // Template 0 has four adaptive pixels and the others one, so atx and aty need at least that many
  // entries. MMR data has none and has already returned.
  int n = templ == 0 ? 4 : 1;
  for (int i = 0; i < n; ++i) {
    d.u8((uint8_t)(int8_t)atx[i]);
    d.u8((uint8_t)(int8_t)aty[i]);
  }
  MQEncoder enc;
  std::vector<uint8_t> contexts(1 << 16, 0);
  encodeGeneric(enc, contexts, image, templ, tpgdon, atx, aty);
  d.bytes(enc.finish());
  return d.out;
}

// The filter's output has 0 for black, so the rows are inverted, padding included: a white row 13
// pixels wide becomes 0xFF 0xFF.
JBBytes filterBytes(const JBImage& page) {
  JBBytes rows = page.packed();
  for (uint8_t& b : rows) b ^= 0xFF;
  return rows;
}
