#include "engine/core/filters/jbig2/tests/JBIG2TestStreams.h"

#include <algorithm>
#include <map>

#include "engine/core/filters/jbig2/JBIG2HuffReader.h"

namespace {
unsigned codeLengthFor(size_t count, bool huffman) {
  if (count <= 1) return huffman ? 1 : 0;
  unsigned bits = 0;
  while ((1ULL << bits) < count) ++bits;
  return bits;
}

void composeOr(JBImage& page, const JBImage& symbol, int x, int y) {
  for (int j = 0; j < symbol.height; ++j)
    for (int i = 0; i < symbol.width; ++i)
      if (symbol.at(i, j)) page.set(x + i, y + j, 1);
}

JBImage glyph(int w, int h, unsigned seed) {
  JBImage g = makeTestImage(w, h, seed, 60);
  for (int y = 0; y < h; ++y) g.set(0, y, 1);  // never empty
  return g;
}

// A symbol dictionary's data; the symbols are exported in the order given, which must be
// sorted by height (one height class per height).
JBBytes symbolDictArith(const std::vector<JBImage>& symbols, int templ, bool retain,
                        JBContexts* contexts = nullptr, int numInput = 0) {
  JBSegmentWriter d;
  d.u16((templ << 10) | (retain ? 0x200 : 0));
  int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
  if (templ >= 2) atx[0] = 2;
  int n = templ == 0 ? 4 : 1;
  for (int i = 0; i < n; ++i) d.u8((uint8_t)(int8_t)atx[i]), d.u8((uint8_t)(int8_t)aty[i]);
  d.u32((uint32_t)symbols.size());
  d.u32((uint32_t)symbols.size());
  JBContexts local;
  JBContexts& cx = contexts ? *contexts : local;
  MQEncoder enc;
  int height = 0;
  size_t i = 0;
  while (i < symbols.size()) {
    int h = symbols[i].height;
    enc.encodeInteger(cx.ia[IADH], h - height);
    height = h;
    int width = 0;
    for (; i < symbols.size() && symbols[i].height == h; ++i) {
      enc.encodeInteger(cx.ia[IADW], symbols[i].width - width);
      width = symbols[i].width;
      encodeGeneric(enc, cx.generic, symbols[i], templ, false, atx, aty);
    }
    enc.encodeOOB(cx.ia[IADW]);
  }
  enc.encodeInteger(cx.ia[IAEX], numInput);
  enc.encodeInteger(cx.ia[IAEX], (int)symbols.size());
  d.bytes(enc.finish());
  return d.out;
}

struct Instance {
  int id, x, y;
};

// A page of base (a generic region) whose refinement, with no referred segment, replaces the
// page area by refined.
JBBytes pageRefinement(const JBImage& base, const JBImage& refined, int templ, bool tpgron) {
  const uint32_t w = (uint32_t)base.width, h = (uint32_t)base.height;
  int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
  JBSegmentWriter page;
  page.pageInfo(0, w, h);
  page.segment(1, 38, {}, genericRegionData(base, 0, 0, 0, false, 0, false, atx, aty));
  JBSegmentWriter r;
  r.bytes(regionInfo(w, h, 0, 0, 4));
  r.u8(templ | (tpgron ? 2 : 0));
  int ratx[2] = {-1, 1}, raty[2] = {-1, 1};
  if (templ == 0) {
    r.u8((uint8_t)(int8_t)ratx[0]), r.u8((uint8_t)(int8_t)raty[0]);
    r.u8((uint8_t)(int8_t)ratx[1]), r.u8((uint8_t)(int8_t)raty[1]);
  }
  MQEncoder enc;
  std::vector<uint8_t> contexts(1 << 13, 0);
  encodeRefinement(enc, contexts, refined, base, 0, 0, templ, tpgron, ratx, raty);
  r.bytes(enc.finish());
  page.segment(2, 42, {}, r.out);
  return page.out;
}

// The refined form of a symbol used by the refinement stream: one column wider on each side
// (RDW 2, so the reference sits one pixel in) with a few pixels changed.
JBImage refinedSymbol(const JBImage& symbol) {
  JBImage out(symbol.width + 2, symbol.height);
  for (int y = 0; y < symbol.height; ++y)
    for (int x = 0; x < symbol.width; ++x) out.set(x + 1, y, symbol.at(x, y));
  for (int y = 0; y < out.height; y += 2) out.set((y * 3) % out.width, y, !out.at((y * 3) % out.width, y));
  return out;
}

// A text region placing symbols with their top-left corners at (x, y); instances sharing a y
// form one strip, in increasing x. With refine, every third instance is refined into
// refinedSymbol() of its symbol (template 0 with its AT pixels moved).
JBBytes textRegionArith(int w, int h, const std::vector<JBImage>& symbols, std::vector<Instance> instances,
                        int sOffset = 0, bool refine = false) {
  std::stable_sort(instances.begin(), instances.end(),
                   [](const Instance& a, const Instance& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  JBSegmentWriter d;
  d.bytes(regionInfo((uint32_t)w, (uint32_t)h, 0, 0, 0));
  d.u16((refine ? 2 : 0) | (1 << 4) | ((sOffset & 0x1F) << 10));  // top-left corner, OR
  const int ratx[2] = {-1, 0}, raty[2] = {-1, -1};
  if (refine)
    for (int i = 0; i < 2; ++i) d.u8((uint8_t)(int8_t)ratx[i]), d.u8((uint8_t)(int8_t)raty[i]);
  d.u32((uint32_t)instances.size());
  unsigned codeLength = codeLengthFor(symbols.size(), false);
  JBContexts cx;
  cx.setCodeLength(codeLength);
  MQEncoder enc;
  enc.encodeInteger(cx.ia[IADT], 0);
  int t = 0, firstS = 0;
  size_t i = 0;
  while (i < instances.size()) {
    int y = instances[i].y;
    enc.encodeInteger(cx.ia[IADT], y - t);
    t = y;
    enc.encodeInteger(cx.ia[IAFS], instances[i].x - firstS);
    firstS = instances[i].x;
    int s = firstS;
    bool first = true;
    for (; i < instances.size() && instances[i].y == y; ++i) {
      if (!first) enc.encodeInteger(cx.ia[IADS], instances[i].x - s - sOffset);
      first = false;
      s = instances[i].x;
      enc.encodeSymbolId(cx.iaid, (unsigned)instances[i].id, codeLength);
      const JBImage& symbol = symbols[instances[i].id];
      if (refine) {
        bool refined = i % 3 == 0;
        enc.encodeInteger(cx.ia[IARI], refined);
        if (refined) {
          enc.encodeInteger(cx.ia[IARDW], 2);
          enc.encodeInteger(cx.ia[IARDH], 0);
          enc.encodeInteger(cx.ia[IARDX], 0);
          enc.encodeInteger(cx.ia[IARDY], 0);
          encodeRefinement(enc, cx.refinement, refinedSymbol(symbol), symbol, 1, 0, 0, false, ratx, raty);
          s += symbol.width + 2 - 1;
          continue;
        }
      }
      s += symbol.width - 1;
    }
    enc.encodeOOB(cx.ia[IADS]);
  }
  d.bytes(enc.finish());
  return d.out;
}

const JBIG2HuffLine* table(int n) { return jbig2StandardTable(n); }

// Huffman symbol dictionary: DH from B.4, DW from the given table (B.2 or a user table), the
// collective bitmap of each height class raw (BMSIZE 0) or MMR.
JBBytes symbolDictHuffman(const std::vector<JBImage>& symbols, bool mmr, const JBIG2HuffLine* dwTable,
                          bool userDw) {
  JBSegmentWriter d;
  d.u16(1 | (userDw ? (3 << 4) : 0));
  d.u32((uint32_t)symbols.size());
  d.u32((uint32_t)symbols.size());
  HuffWriter hw;
  int height = 0;
  size_t i = 0;
  while (i < symbols.size()) {
    int h = symbols[i].height;
    hw.value(table(4), h - height);
    height = h;
    int width = 0, total = 0;
    size_t first = i;
    for (; i < symbols.size() && symbols[i].height == h; ++i) {
      hw.value(dwTable, symbols[i].width - width);
      width = symbols[i].width;
      total += width;
    }
    hw.oob(dwTable);
    JBImage collective(total, h);
    int x = 0;
    for (size_t k = first; k < i; ++k) {
      composeOr(collective, symbols[k], x, 0);
      x += symbols[k].width;
    }
    if (mmr) {
      JBBytes coded = encodeMMR(collective);
      hw.value(table(1), (int)coded.size());
      hw.align();
      JBBytes sofar = hw.finish();
      // Continue after the MMR data: restart the writer over what came so far.
      hw = HuffWriter();
      for (uint8_t b : sofar) hw.bits(b, 8);
      for (uint8_t b : coded) hw.bits(b, 8);
    } else {
      hw.value(table(1), 0);
      hw.align();
      for (uint8_t b : collective.packed()) hw.bits(b, 8);
    }
  }
  hw.value(table(1), 0);
  hw.value(table(1), (int)symbols.size());
  d.bytes(hw.finish());
  return d.out;
}

// Huffman text region with a symbol code table of the given code lengths (all symbols get
// codeLength bits), FS B.6, DS B.8, DT B.11.
JBBytes textRegionHuffman(int w, int h, const std::vector<JBImage>& symbols, std::vector<Instance> instances,
                          bool refine = false) {
  std::stable_sort(instances.begin(), instances.end(),
                   [](const Instance& a, const Instance& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  JBSegmentWriter d;
  d.bytes(regionInfo((uint32_t)w, (uint32_t)h, 0, 0, 0));
  d.u16(1 | (refine ? 2 : 0) | (1 << 4) | (refine ? 1u << 15 : 0));  // refinement template 1
  d.u16(0);  // FS B.6, DS B.8, DT B.11, RDW..RDY B.14, RSIZE B.1
  d.u32((uint32_t)instances.size());
  HuffWriter hw;
  // Run-code table: run codes 0..31 with 5-bit codes (their canonical codes are their values);
  // the repeat codes 32..34 get no code except 33 ("zeros"), which takes a 0-length entry out
  // of the way.
  for (int r = 0; r < 35; ++r) hw.bits(r < 32 ? 5 : 0, 4);
  // Symbol code lengths: a mix, so that the canonical codes are not all equal length.
  size_t n = symbols.size();
  std::vector<JBIG2HuffLine> codes(n + 1);
  unsigned base = codeLengthFor(n, true);
  for (size_t i = 0; i < n; ++i) {
    unsigned length = (i == 0 && n > 2) ? base : base + 1;
    if (n == 1) length = 1;
    hw.bits(length, 5);
    codes[i] = {(int)i, length, 0, 0};
  }
  // Make the code complete enough for the lengths chosen: canonical codes just need to be
  // prefix-free, which these lengths are.
  codes[n] = {0, 0, jbig2HuffEOT, 0};
  JBIG2HuffReader::assignPrefixes(codes.data(), (int)n);
  std::map<int, JBIG2HuffLine> byId;
  for (size_t i = 0; i < n; ++i) byId[codes[i].value] = codes[i];
  hw.align();
  hw.value(table(11), 1);  // initial STRIPT: T = -1
  std::vector<uint8_t> refinementContexts(1 << 10, 0);
  int t = -1, firstS = 0;
  size_t i = 0;
  while (i < instances.size()) {
    int y = instances[i].y;
    hw.value(table(11), y - t);
    t = y;
    hw.value(table(6), instances[i].x - firstS);
    firstS = instances[i].x;
    int s = firstS;
    bool first = true;
    for (; i < instances.size() && instances[i].y == y; ++i) {
      if (!first) hw.value(table(8), instances[i].x - s);
      first = false;
      s = instances[i].x;
      const JBIG2HuffLine& code = byId[instances[i].id];
      hw.bits(code.prefix, code.prefixLength);
      const JBImage& symbol = symbols[instances[i].id];
      if (refine) {
        bool refined = i % 3 == 0;
        hw.bits(refined, 1);
        if (refined) {
          hw.value(table(14), 2);
          hw.value(table(14), 0);
          hw.value(table(14), 0);
          hw.value(table(14), 0);
          // Each refinement is its own coded block, but the statistics go on from one to the
          // next within the region.
          MQEncoder enc;
          encodeRefinement(enc, refinementContexts, refinedSymbol(symbol), symbol, 1, 0, 1, false, nullptr,
                           nullptr);
          JBBytes coded = enc.finish();
          hw.value(table(1), (int)coded.size());
          hw.align();
          for (uint8_t b : coded) hw.bits(b, 8);
          s += symbol.width + 2 - 1;
          continue;
        }
      }
      s += symbol.width - 1;
    }
    hw.oob(table(8));
  }
  d.bytes(hw.finish());
  return d.out;
}

// A code table segment for DW: values 0..15 in 4 lines, lower and upper ranges, and OOB.
JBBytes customDwTable(std::vector<JBIG2HuffLine>* lines) {
  // flags: OOB, prefix bits 3 (field 2), range bits 2 (field 1)
  JBSegmentWriter d;
  d.u8(1 | (2 << 1) | (1 << 4));
  d.u32((uint32_t)-4);
  d.u32(16);
  HuffWriter hw;
  // lines: [-4..-1] len 4 range 2; [0..3] len 2 range 2; [4..11] len 3 range 3 (too many bits
  // for the 2-bit field), so use [4..7] len 3 range 2, [8..11] len 3 range 2, [12..15] len 4 range 2
  struct L {
    int value;
    unsigned prefixLength, rangeLength;
  };
  const L body[] = {{-4, 4, 2}, {0, 2, 2}, {4, 3, 2}, {8, 3, 2}, {12, 4, 2}};
  lines->clear();
  for (const L& l : body) {
    hw.bits(l.prefixLength, 3);
    hw.bits(l.rangeLength, 2);
    lines->push_back({l.value, l.prefixLength, l.rangeLength, 0});
  }
  hw.bits(5, 3);  // lower range
  lines->push_back({-5, 5, jbig2HuffLow, 0});
  hw.bits(5, 3);  // upper range
  lines->push_back({16, 5, 32, 0});
  hw.bits(3, 3);  // OOB
  lines->push_back({0, 3, jbig2HuffOOB, 0});
  lines->push_back({0, 0, jbig2HuffEOT, 0});
  JBIG2HuffReader::assignPrefixes(lines->data(), (int)lines->size() - 1);
  d.bytes(hw.finish());
  return d.out;
}

std::vector<JBImage> makeSymbols(int count, unsigned seed) {
  std::vector<JBImage> symbols;
  for (int i = 0; i < count; ++i)
    symbols.push_back(glyph(3 + (i * 7 + (int)seed) % 9, 5 + (i % 3) * 3, seed * 31 + i));
  std::stable_sort(symbols.begin(), symbols.end(), [](const JBImage& a, const JBImage& b) {
    return a.height != b.height ? a.height < b.height : a.width < b.width;
  });
  return symbols;
}

std::vector<Instance> layout(const std::vector<JBImage>& symbols, int w, int h, unsigned seed,
                             JBImage* page) {
  std::vector<Instance> instances;
  unsigned s = seed;
  for (int y = 2; y + 14 < h; y += 14) {
    int x = 1 + (int)(s % 5);
    while (true) {
      s = s * 1103515245u + 12345u;
      int id = (int)((s >> 16) % symbols.size());
      if (x + symbols[id].width >= w) break;
      instances.push_back({id, x, y});
      composeOr(*page, symbols[id], x, y);
      x += symbols[id].width + (int)((s >> 20) % 3);
    }
  }
  return instances;
}

// Lays the symbols out as layout() does, with every third instance refined (refinedSymbol);
// each strip is laid out again so that the wider refined bitmaps do not shift into the next.
// The page receives what the instances draw.
std::vector<Instance> layoutRefined(const std::vector<JBImage>& symbols, int w, int h, unsigned seed,
                                    JBImage* page) {
  std::vector<Instance> instances;
  {
    JBImage scratch(page->width, page->height);
    instances = layout(symbols, w, h, seed, &scratch);
  }
  std::stable_sort(instances.begin(), instances.end(),
                   [](const Instance& a, const Instance& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  int lastY = -1, x = 0;
  for (size_t i = 0; i < instances.size(); ++i) {
    if (instances[i].y != lastY) x = instances[i].x, lastY = instances[i].y;
    instances[i].x = x;
    JBImage placed = i % 3 == 0 ? refinedSymbol(symbols[instances[i].id]) : symbols[instances[i].id];
    composeOr(*page, placed, x, instances[i].y);
    x += placed.width + 1;
  }
  return instances;
}
}  // namespace

std::vector<JBTestStream> makeJBIG2TestStreams(int size) {
  std::vector<JBTestStream> out;
  const int W = 96 * size, H = 64 * size;

  // Generic regions: templates 0 to 3, with and without TPGDON, AT pixels moved, and MMR.
  for (int templ = 0; templ < 4; ++templ) {
    for (int tpgdon = 0; tpgdon < 2; ++tpgdon) {
      JBImage page = makeTestImage(W, H, 10 + templ * 2 + tpgdon);
      if (tpgdon)
        for (int y = H / 4; y < H / 2; ++y)
          for (int x = 0; x < W; ++x) page.set(x, y, page.at(x, H / 4 - 1));
      int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
      if (templ >= 2) atx[0] = 2;
      if (tpgdon) atx[0] = -7, aty[0] = -4;  // outside the fixed rows: read from the bitmap
      if (templ == 0 && tpgdon) atx[1] = 5, aty[1] = -1, atx[3] = -1, aty[3] = 0;
      JBSegmentWriter w;
      w.pageInfo(0, (uint32_t)W, (uint32_t)H);
      w.segment(1, 38, {}, genericRegionData(page, 0, 0, 0, false, templ, tpgdon, atx, aty));
      w.endOfPage(2);
      out.push_back({"generic-t" + std::to_string(templ) + (tpgdon ? "-tpgdon" : ""), {}, w.out, page});
    }
    // A width that ends inside a byte, and an AT pixel earlier in the row being decoded, left
    // of the window (in the byte being filled for some pixels, in the bitmap for others).
    JBImage page = makeTestImage(W + 5, H / 2, 30 + templ);
    int atx[4] = {-6, -3, 2, -2}, aty[4] = {0, -1, -2, -2};
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)(W + 5), (uint32_t)(H / 2));
    w.segment(1, 38, {}, genericRegionData(page, 0, 0, 0, false, templ, false, atx, aty));
    w.endOfPage(2);
    out.push_back({"generic-t" + std::to_string(templ) + "-row-at", {}, w.out, page});
  }
  {
    JBImage page = makeTestImage(W, H, 77);
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 38, {}, genericRegionData(page, 0, 0, 0, true, 0, false, nullptr, nullptr));
    out.push_back({"generic-mmr", {}, w.out, page});
  }
  {
    // Two regions placed apart on a page with default pixel 0, one combined with XOR.
    JBImage page(W, H);
    JBImage a = makeTestImage(W / 2, H / 2, 5), b = makeTestImage(W / 2, H / 2, 6);
    int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 38, {}, genericRegionData(a, 3, 5, 0, false, 0, false, atx, aty));
    w.segment(2, 38, {}, genericRegionData(b, W / 4, H / 4, 2, false, 0, false, atx, aty));
    composeOr(page, a, 3, 5);
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        page.set(W / 4 + x, H / 4 + y, page.at(W / 4 + x, H / 4 + y) ^ b.at(x, y));
    out.push_back({"generic-placed-xor", {}, w.out, page});
  }

  // Refinement: an intermediate generic region refined (TPGRON) into the page, and a
  // refinement of the page itself (template 1).
  for (int tpgron = 0; tpgron < 2; ++tpgron) {
    JBImage reference = makeTestImage(W, H, 21);
    JBImage refined = reference;
    for (int y = 0; y < H; y += 3)
      for (int x = (y * 7) % 11; x < W; x += 13) refined.set(x, y, !refined.at(x, y));
    int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    JBBytes generic = genericRegionData(reference, 0, 0, 0, false, 0, false, atx, aty);
    w.segment(1, 36, {}, generic);
    JBSegmentWriter r;
    r.bytes(regionInfo((uint32_t)W, (uint32_t)H, 0, 0, 0));
    r.u8(tpgron ? 2 : 0);
    int ratx[2] = {-1, -1}, raty[2] = {-1, -1};
    r.u8((uint8_t)(int8_t)ratx[0]), r.u8((uint8_t)(int8_t)raty[0]);
    r.u8((uint8_t)(int8_t)ratx[1]), r.u8((uint8_t)(int8_t)raty[1]);
    MQEncoder enc;
    std::vector<uint8_t> contexts(1 << 13, 0);
    encodeRefinement(enc, contexts, refined, reference, 0, 0, 0, tpgron, ratx, raty);
    r.bytes(enc.finish());
    w.segment(2, 42, {1}, r.out);
    out.push_back({std::string("refinement-t0") + (tpgron ? "-tpgron" : ""), {}, w.out, refined});
  }
  // Refinement of the page itself (no referred segment), both templates, with and without
  // TPGRON; replaces the page area.
  for (int templ = 0; templ < 2; ++templ) {
    for (int tpgron = 0; tpgron < 2; ++tpgron) {
      JBImage base = makeTestImage(W, H, 31 + templ * 2 + tpgron);
      JBImage refined = base;
      for (int y = 1; y < H; y += 4)
        for (int x = 2 + y % 5; x < W; x += 9) refined.set(x, y, !refined.at(x, y));
      out.push_back({"refinement-page-t" + std::to_string(templ) + (tpgron ? "-tpgron" : ""),
                     {},
                     pageRefinement(base, refined, templ, tpgron),
                     refined});
    }
  }
  {
    // Template 1 with TPGRON over isolated reference dots: the pixels on a dot and just left of
    // one are coded in the contexts 0x80 and 0x40, the two candidates for the row's
    // typical-prediction bit. Both adapt hundreds of times between those bits, so a coder
    // taking the wrong one for the prediction bit loses the rest of the region, against our
    // decoder and against the peers alike. Rows alternate between typical and not.
    unsigned seed = 12345;
    auto rnd = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) & 0x7FFF;
    };
    JBImage base(W, H);
    for (int y = 1; y < H; y += 3)
      for (int x = 2; x < W; x += 4)
        if (rnd() % 4) base.set(x, y, 1);
    JBImage refined = base;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (base.at(x, y) && !base.at(x - 1, y) && !base.at(x + 1, y) && rnd() % 8 == 0) refined.set(x, y, 0);
        if (!base.at(x, y) && base.at(x + 1, y) && rnd() % 6 == 0) refined.set(x, y, 1);
      }
    for (int y = 0; y < H; y += 3)
      if (rnd() % 3 == 0) refined.set((int)(rnd() % (unsigned)W), y, 1);  // a white area: not typical
    out.push_back({"refinement-page-t1-tpgron-dots", {}, pageRefinement(base, refined, 1, true), refined});
  }

  // Symbol dictionary and text region, arithmetic: the dictionary in the globals stream.
  {
    std::vector<JBImage> symbols = makeSymbols(12, 3);
    JBImage page(W, H);
    std::vector<Instance> instances = layout(symbols, W, H, 9, &page);
    JBSegmentWriter g;
    g.segment(1, 0, {}, symbolDictArith(symbols, 0, false));
    JBSegmentWriter w;
    w.pageInfo(2, (uint32_t)W, (uint32_t)H);
    w.segment(3, 6, {1}, textRegionArith(W, H, symbols, instances));
    w.endOfPage(4);
    out.push_back({"text-arith-globals", g.out, w.out, page});
  }
  {
    // Two dictionaries, the second decoded with the first one's retained statistics.
    std::vector<JBImage> first = makeSymbols(6, 4), second = makeSymbols(7, 5);
    JBContexts shared;
    JBBytes d1 = symbolDictArith(first, 1, true, &shared);
    JBContexts carried;
    carried.generic = shared.generic;  // only the generic statistics carry over
    JBBytes d2 = symbolDictArith(second, 1, false, &carried, (int)first.size());
    d2[0] |= 0x01;  // flags bit 8: decode with the retained statistics
    std::vector<JBImage> all = first;
    all.insert(all.end(), second.begin(), second.end());
    JBImage page(W, H);
    std::vector<Instance> instances = layout(all, W, H, 13, &page);
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 0, {}, d1);
    w.segment(2, 0, {1}, d2);
    w.segment(3, 6, {1, 2}, textRegionArith(W, H, all, instances));
    out.push_back({"text-arith-retained", {}, w.out, page});
  }
  (void)0;
  {
    // Refined instances: every third one is refined into a wider, changed bitmap.
    std::vector<JBImage> symbols = makeSymbols(8, 6);
    JBImage page(W, H);
    std::vector<Instance> instances = layoutRefined(symbols, W - 4, H, 29, &page);
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 0, {}, symbolDictArith(symbols, 0, false));
    w.segment(2, 6, {1}, textRegionArith(W, H, symbols, instances, 0, true));
    out.push_back({"text-arith-refine", {}, w.out, page});
  }
  {
    // The same with Huffman coding: each refinement's arithmetic data sits between the
    // Huffman codes, RSIZE bytes long.
    std::vector<JBImage> symbols = makeSymbols(8, 12);
    JBImage page(W, H);
    std::vector<Instance> instances = layoutRefined(symbols, W - 4, H, 31, &page);
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 0, {}, symbolDictHuffman(symbols, false, table(2), false));
    w.segment(2, 6, {1}, textRegionHuffman(W, H, symbols, instances, true));
    out.push_back({"text-huffman-refine", {}, w.out, page});
  }
  // Huffman dictionary (raw and MMR collective bitmaps) and Huffman text region.
  for (int mmr = 0; mmr < 2; ++mmr) {
    std::vector<JBImage> symbols = makeSymbols(10, 7 + mmr);
    JBImage page(W, H);
    std::vector<Instance> instances = layout(symbols, W, H, 17 + mmr, &page);
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 0, {}, symbolDictHuffman(symbols, mmr, table(2), false));
    w.segment(2, 6, {1}, textRegionHuffman(W, H, symbols, instances));
    out.push_back({mmr ? "text-huffman-mmr" : "text-huffman-bmsize0", {}, w.out, page});
  }
  {
    std::vector<JBIG2HuffLine> dw;
    JBBytes tableData = customDwTable(&dw);
    std::vector<JBImage> symbols = makeSymbols(9, 11);
    JBImage page(W, H);
    std::vector<Instance> instances = layout(symbols, W, H, 23, &page);
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 53, {}, tableData);
    w.segment(2, 0, {1}, symbolDictHuffman(symbols, false, dw.data(), true));
    w.segment(3, 6, {2}, textRegionHuffman(W, H, symbols, instances));
    out.push_back({"text-huffman-custom-table", {}, w.out, page});
  }

  // Pattern dictionary and halftone region, with and without skipping.
  for (int skip = 0; skip < 2; ++skip) {
    const int pw = 4, ph = 4, patterns = 5;
    std::vector<JBImage> pats;
    for (int g = 0; g < patterns; ++g) {
      JBImage p(pw, ph);
      for (int k = 0; k < g * 4 && k < pw * ph; ++k) p.set((k * 5) % pw, ((k * 5) / pw) % ph, 1);
      for (int k = 0; k < g; ++k) p.set(k % pw, k / pw, 1);
      pats.push_back(p);
    }
    JBImage collective(pw * patterns, ph);
    for (int g = 0; g < patterns; ++g) composeOr(collective, pats[g], g * pw, 0);
    JBSegmentWriter pd;
    pd.u8(0);  // arithmetic, template 0
    pd.u8(pw);
    pd.u8(ph);
    pd.u32(patterns - 1);
    {
      int atx[4] = {-pw, -3, 2, -2}, aty[4] = {0, -1, -2, -2};
      MQEncoder enc;
      std::vector<uint8_t> contexts(1 << 16, 0);
      encodeGeneric(enc, contexts, collective, 0, false, atx, aty);
      pd.bytes(enc.finish());
    }
    // The grid starts left of and above the region so that skipping has cells to skip.
    const int gw = W / pw + 2, gh = H / ph + 2;
    const int gx = -2 * pw * 256, gy = -ph * 256 - 128;
    JBImage grayImage(gw, gh), skipMask(gw, gh);
    std::vector<int> gray((size_t)gw * gh);
    JBImage page(W, H);
    for (int m = 0; m < gh; ++m) {
      for (int n = 0; n < gw; ++n) {
        int value = (m * 3 + n * 2 + (m * n) % 3) % patterns;
        gray[(size_t)m * gw + n] = value;
        long long x = ((long long)gx + n * 256LL * pw) >> 8, y = ((long long)gy + m * 256LL * ph) >> 8;
        bool skipped = x + pw <= 0 || x >= W || y + ph <= 0 || y >= H;
        if (skip && skipped) {
          skipMask.set(n, m, 1);
          gray[(size_t)m * gw + n] = 0;
          continue;
        }
        composeOr(page, pats[value], (int)x, (int)y);
      }
    }
    JBSegmentWriter hr;
    hr.bytes(regionInfo((uint32_t)W, (uint32_t)H, 0, 0, 0));
    hr.u8(skip ? 8 : 0);  // arithmetic, template 0, OR, default pixel 0
    hr.u32((uint32_t)gw);
    hr.u32((uint32_t)gh);
    hr.u32((uint32_t)gx);
    hr.u32((uint32_t)gy);
    hr.u16(pw * 256);
    hr.u16(0);
    {
      int bpp = 0;
      while ((1 << bpp) < patterns) ++bpp;
      int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
      MQEncoder enc;
      std::vector<uint8_t> contexts(1 << 16, 0);
      for (int plane = bpp - 1; plane >= 0; --plane) {
        JBImage bits(gw, gh);
        for (int m = 0; m < gh; ++m)
          for (int n = 0; n < gw; ++n) {
            int v = gray[(size_t)m * gw + n];
            int grayCode = v ^ (v >> 1);
            bits.set(n, m, (grayCode >> plane) & 1);
          }
        encodeGeneric(enc, contexts, bits, 0, false, atx, aty, skip ? &skipMask : nullptr);
      }
      hr.bytes(enc.finish());
    }
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, (uint32_t)H);
    w.segment(1, 16, {}, pd.out);
    w.segment(2, 22, {1}, hr.out);
    out.push_back({skip ? "halftone-skip" : "halftone", {}, w.out, page});
  }

  // A striped page of unknown height that grows with its regions, default pixel 1.
  {
    const int stripe = 64, rows = 300 * size;
    JBImage page(W, rows);
    for (auto& p : page.pixels) p = 1;
    JBSegmentWriter w;
    w.pageInfo(0, (uint32_t)W, 0xFFFFFFFFu, 1, 0x8000 | stripe);
    int atx[4] = {3, -3, 2, -2}, aty[4] = {-1, -1, -2, -2};
    uint32_t number = 1;
    for (int top = 0; top < rows; top += stripe) {
      int h = std::min(stripe, rows - top);
      JBImage part = makeTestImage(W - 8, h - 1 > 0 ? h - 1 : 1, 40 + top);
      w.segment(number++, 38, {}, genericRegionData(part, 4, top + 1, 4, false, 0, false, atx, aty));
      for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) page.set(4 + x, top + 1 + y, part.at(x, y));
      w.endOfStripe(number++, (uint32_t)(top + h - 1));
    }
    // The last stripe ends below the regions: its rows stay the default pixel.
    out.push_back({"striped", {}, w.out, page});
  }
  return out;
}

const std::vector<JBTestStream>& jbig2TestStreams() {
  static const std::vector<JBTestStream> streams = makeJBIG2TestStreams();
  return streams;
}
