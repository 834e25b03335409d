#pragma once
// Test-side JBIG2 writers: an MQ arithmetic encoder with the integer and symbol-ID procedures,
// generic and refinement region coders over plain pixel grids, a Huffman bit writer over the
// same tables as the decoder, MMR through libtiff's G4 coder, and the segment framing. The
// coders compute their contexts pixel by pixel from the templates, independently of the
// decoder's shift registers; the peers (jbig2dec, mutool, Ghostscript) check the encoders.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/filters/jbig2/JBIG2HuffTables.h"

typedef std::vector<uint8_t> JBBytes;

// A one-bit image, 1 for black.
struct JBImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  JBImage() = default;
  JBImage(int w, int h) : width(w), height(h), pixels((size_t)w * h, 0) {}
  int at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[(size_t)y * width + x];
  }
  void set(int x, int y, int v) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[(size_t)y * width + x] = (uint8_t)v;
  }
  // Packed rows of (width + 7) / 8 bytes, 1 for black.
  JBBytes packed() const;
  bool operator==(const JBImage& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
};

// Deterministic test images: text-like blobs and noise.
JBImage makeTestImage(int width, int height, unsigned seed, int density = 30);

class MQEncoder {
public:
  MQEncoder();
  void encode(std::vector<uint8_t>& contexts, unsigned cx, int bit);
  // Integer procedure; oob writes the out-of-band value.
  void encodeInteger(std::vector<uint8_t>& contexts, int value, bool oob = false);
  void encodeOOB(std::vector<uint8_t>& contexts) { encodeInteger(contexts, 0, true); }
  void encodeSymbolId(std::vector<uint8_t>& contexts, unsigned id, unsigned codeLength);
  // Flushes and appends the 0xFF 0xAC marker that stops a decoder from reading further.
  JBBytes finish(bool marker = true);

private:
  void byteOut();
  void renorm();
  uint32_t c, a;
  int ct;
  JBBytes out;  // out[0] is the byte before the first output byte
};

// Contexts of one coding session (one per table kind), as state bytes like the decoder's.
struct JBContexts {
  std::vector<uint8_t> generic, refinement, iaid;
  std::vector<uint8_t> ia[13];  // IADH IADW IAEX IAAI IADT IAIT IAFS IADS IARDX IARDY IARDW IARDH IARI
  JBContexts() : generic(1 << 16), refinement(1 << 13), iaid(2) {
    for (auto& t : ia) t.assign(512, 0);
  }
  void setCodeLength(unsigned n) { iaid.assign((size_t)2 << n, 0); }
};
enum { IADH, IADW, IAEX, IAAI, IADT, IAIT, IAFS, IADS, IARDX, IARDY, IARDW, IARDH, IARI };

// Generic region coding with template 0..3, its AT pixels, TPGDON and an optional skip mask.
void encodeGeneric(MQEncoder& enc, std::vector<uint8_t>& contexts, const JBImage& image, int templ,
                   bool tpgdon, const int* atx, const int* aty, const JBImage* skip = nullptr);
// Refinement coding of image against reference at (dx, dy), template 0 or 1, TPGRON.
void encodeRefinement(MQEncoder& enc, std::vector<uint8_t>& contexts, const JBImage& image,
                      const JBImage& reference, int dx, int dy, int templ, bool tpgron, const int* atx,
                      const int* aty);

class HuffWriter {
public:
  void bits(uint32_t value, unsigned n);
  void value(const JBIG2HuffLine* table, int v);
  void oob(const JBIG2HuffLine* table);
  // Pads to a byte boundary.
  void align();
  JBBytes finish() {
    align();
    return out;
  }
  size_t size() const { return out.size(); }

private:
  JBBytes out;
  unsigned acc = 0, held = 0;
};

// T.6 coding of the image through libtiff (ends with EOFB); empty when libtiff fails.
JBBytes encodeMMR(const JBImage& image);

// Segment framing.
struct JBSegmentWriter {
  JBBytes out;
  void u8(unsigned v) { out.push_back((uint8_t)v); }
  void u16(unsigned v) { u8(v >> 8), u8(v & 0xFF); }
  void u32(uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); }
  void bytes(const JBBytes& b) { out.insert(out.end(), b.begin(), b.end()); }
  // A segment header and its data; length overrides the data length when not -1.
  void segment(uint32_t number, unsigned type, const std::vector<uint32_t>& refs, const JBBytes& data,
               long long length = -1);
  void pageInfo(uint32_t number, uint32_t width, uint32_t height, int defaultPixel = 0,
                unsigned striping = 0);
  void endOfPage(uint32_t number) { segment(number, 49, {}, {}); }
  void endOfStripe(uint32_t number, uint32_t row);
  void endOfFile(uint32_t number) { segment(number, 51, {}, {}); }
};
// The 17-byte region segment information field.
JBBytes regionInfo(uint32_t w, uint32_t h, int x, int y, unsigned op);
// A whole generic region segment's data, arithmetic (with the marker) or MMR.
JBBytes genericRegionData(const JBImage& image, int x, int y, unsigned op, bool mmr, int templ, bool tpgdon,
                          const int* atx, const int* aty);

// The page as the filter delivers it: packed rows, 0 for black.
JBBytes filterBytes(const JBImage& page);
