/*
 * Builds small PDF documents in memory, parses their shading objects and checks the resulting
 * triangles, patches, colours, error texts and memory counts. For mesh shadings the bit writer
 * packs the stream data, which goes into a fixture beside the dictionary; the finished document is
 * then opened through a table and parsed by reference. Tests that get a shading release it before
 * its table is destroyed, and the document's bytes outlive the table. Colours are compared in
 * 16.16, where 0x10000 is 1.0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/shading/GfxAxialShading.h"
#include "engine/content/shading/GfxGouraudTriangleShading.h"
#include "engine/content/shading/GfxPatchMeshShading.h"
#include "engine/content/shading/GfxShading.h"
#include "tests/support/ContentTestSupport.h"
#include "engine/core/base/RefCountLock.h"
#include "tests/support/PdfFixture.h"

namespace {

// The comma expression runs createRefCountLock during static initialisation, ahead of the tests in
// this file, and keeps only true as the value.
const bool lockMadeShading = (createRefCountLock(), true);

// Big-endian bytes of values of the given widths, each vertex/patch padded to a byte.
class ShadingBitWriter {
public:
  std::string bytes;
  // Appends the low bits of value, highest first: put(5, 3) adds 1, 0, 1. Fields need not start on
  // a byte, since unfinished bits wait in acc for the next call.
  void put(unsigned long long value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc = (acc << 1) | ((value >> i) & 1);
      // Flushing at eight keeps count between 0 and 7 from one call to the next, which align
      // relies on to see whether a byte is unfinished.
      if (++count == 8) flush();
    }
  }
  // Adds zero bits until a flush brings count back to 0; data that already ends on a byte gains
  // nothing.
  void align() {
    while (count != 0) put(0, 1);
  }

private:
  unsigned acc = 0;
  int count = 0;
  void flush() {
    bytes += (char)acc;
    acc = 0;
    count = 0;
  }
};

// Finishes the fixture into *data, opens a table on those bytes and parses object num through a
// reference. The caller deletes the table and releases the shading, which is null when the parser
// refuses it.
GfxShading* parseObject(PdfFixture& fx, int num, FixtureTable** tableOut, std::string* data) {
  *data = fx.finishClassic("/Root 1 0 R");
  *tableOut = new FixtureTable(*data);
  PdfObject ref;
  ref.makeRef(num, 0);
  return GfxShading::parse(&ref, (*tableOut)->get());
}

// The mesh keeps its triangles as one flat array of vertex indices, three to a triangle, so
// triangle 1 sits at entries 3, 4 and 5.
std::vector<std::vector<int>> trianglesOf(GfxGouraudTriangleShading* s) {
  std::vector<std::vector<int>> out;
  for (int i = 0; i < s->nTriangles; ++i)
    out.push_back({s->triangles[3 * i], s->triangles[3 * i + 1], s->triangles[3 * i + 2]});
  return out;
}

// The first three vertices make triangle 0, 1, 2. Flag 1 keeps the last two vertices of the
// triangle before it and adds vertex 3, giving 1, 2, 3; flag 2 keeps the first and last of that
// one and adds vertex 4, giving 1, 3, 4.
TEST(GfxShadingTest, FreeFormFlagsShareEdges) {
  ShadingBitWriter w;
  unsigned flags[] = {0, 0, 0, 1, 2};
  for (unsigned f : flags) {
    w.put(f, 8);
    w.put(10, 8);
    w.put(20, 8);
    w.put(255, 8);
    w.align();
  }
  PdfFixture fx;
  fx.stream(1,
            "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
            "/Decode [0 255 0 255 0 1]",
            w.bytes);
  FixtureTable* table;
  std::string data;
  GfxShading* s = parseObject(fx, 1, &table, &data);
  ASSERT_NE(s, nullptr);
  auto* g = (GfxGouraudTriangleShading*)s;
  EXPECT_EQ(g->nVertices, 5);
  EXPECT_EQ(trianglesOf(g), (std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 3}, {1, 3, 4}}));
  // Decode 0 to 255 over eight bits leaves a coordinate at its raw value, so 10 stays 10, while
  // the colour range 0 to 1 turns 255 into 1.0.
  EXPECT_DOUBLE_EQ(g->vertices[0].x, 10);
  EXPECT_EQ(g->vertices[0].color.c[0], 0x10000);
  EXPECT_EQ(s->objNum, 1);
  ReleaseSharedObject(s);
  delete table;
}

// Seven vertices at three a row fill two rows, and vertex 6 is left over.
TEST(GfxShadingTest, LatticeWithSevenVerticesUsesTwoRows) {
  ShadingBitWriter w;
  for (int i = 0; i < 7; ++i) {
    w.put(i, 16);
    w.put(i, 16);
    w.put(0, 8);
    w.align();
  }
  PdfFixture fx;
  fx.stream(2,
            "/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 16 /BitsPerComponent 8 "
            "/VerticesPerRow 3 /Decode [0 1 0 1 0 1]",
            w.bytes);
  FixtureTable* table;
  std::string data;
  GfxShading* s = parseObject(fx, 2, &table, &data);
  ASSERT_NE(s, nullptr);
  // Two rows of three make two cells, each cut into two triangles along the diagonal. The cell
  // with corners 0, 1, 3, 4 gives 0, 1, 3 and 1, 3, 4.
  EXPECT_EQ(trianglesOf((GfxGouraudTriangleShading*)s),
            (std::vector<std::vector<int>>{{0, 1, 3}, {1, 3, 4}, {1, 2, 4}, {2, 4, 5}}));
  ReleaseSharedObject(s);
  delete table;
}

TEST(GfxShadingTest, LatticeDropsAnIncompleteLastRow) {
  // Two vertices a row, seven vertices: three rows are used, the seventh vertex is dropped.
  ShadingBitWriter w;
  for (int i = 0; i < 7; ++i) {
    w.put(i, 8);
    w.put(i, 8);
    w.put(0, 8);
    w.align();
  }
  PdfFixture fx;
  fx.stream(2,
            "/ShadingType 5 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow "
            "2 /Decode [0 1 0 1 0 1]",
            w.bytes);
  FixtureTable* table;
  std::string data;
  GfxShading* s = parseObject(fx, 2, &table, &data);
  ASSERT_NE(s, nullptr);
  // Row r starts at index 2r, so three rows hold vertices 0 to 5. Their two cells give four
  // triangles, and index 6 must not turn up in the list.
  EXPECT_EQ(trianglesOf((GfxGouraudTriangleShading*)s),
            (std::vector<std::vector<int>>{{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 5}}));
  ReleaseSharedObject(s);
  delete table;
}

TEST(GfxShadingTest, MeshFieldWidthsAtTheirLimitsAreAccepted) {
  // One-bit coordinates, 16-bit components and 8-bit flags: three vertices make a triangle.
  ShadingBitWriter w;
  // A vertex takes 8 + 1 + 1 + 16 = 26 bits, and align pads it to four bytes. The two low bits of
  // i place the vertices at (0, 0), (1, 0) and (0, 1).
  for (int i = 0; i < 3; ++i) {
    w.put(0, 8);
    w.put(i & 1, 1);
    w.put(i >> 1, 1);
    w.put(0xFFFF, 16);
    w.align();
  }
  PdfFixture fx;
  fx.stream(1,
            "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 1 /BitsPerComponent 16 /BitsPerFlag 8 "
            "/Decode [0 1 0 1 0 1]",
            w.bytes);
  FixtureTable* table;
  std::string data;
  GfxShading* s = parseObject(fx, 1, &table, &data);
  ASSERT_NE(s, nullptr);
  auto* g = (GfxGouraudTriangleShading*)s;
  EXPECT_EQ(trianglesOf(g), (std::vector<std::vector<int>>{{0, 1, 2}}));
  EXPECT_DOUBLE_EQ(g->vertices[1].x, 1);
  EXPECT_DOUBLE_EQ(g->vertices[2].y, 1);
  // 0xFFFF is the largest 16-bit code, so it must land exactly on the decode maximum of 1.0.
  EXPECT_EQ(g->vertices[2].color.c[0], 0x10000);
  ReleaseSharedObject(s);
  delete table;
}

// Each case spoils one entry of an otherwise usable layout, by leaving it out or by going just
// past a limit, such as 33 coordinate bits or 17 component bits. Parsing must give null and name
// the entry at fault.
TEST(GfxShadingTest, BadMeshLayoutsAreRefused) {
  struct Case {
    std::string entries;
    std::string message;
  } cases[] = {
      {"/ShadingType 5 /VerticesPerRow 1 /BitsPerCoordinate 8 /BitsPerComponent 8",
       "Missing or invalid VerticesPerRow in shading dictionary"},
      {"/ShadingType 4 /BitsPerFlag 9 /BitsPerCoordinate 8 /BitsPerComponent 8",
       "Missing or invalid BitsPerFlag in shading dictionary"},
      {"/ShadingType 4 /BitsPerFlag 8 /BitsPerCoordinate 33 /BitsPerComponent 8",
       "Missing or invalid BitsPerCoordinate in shading dictionary"},
      {"/ShadingType 6 /BitsPerFlag 8 /BitsPerCoordinate 8 /BitsPerComponent 17",
       "Missing or invalid BitsPerComponent in shading dictionary"},
      {"/ShadingType 5 /BitsPerCoordinate 8 /BitsPerComponent 8",
       "Missing or invalid VerticesPerRow in shading dictionary"},
      {"/ShadingType 5 /VerticesPerRow -3 /BitsPerCoordinate 8 /BitsPerComponent 8",
       "Missing or invalid VerticesPerRow in shading dictionary"},
      {"/ShadingType 4 /BitsPerFlag 0 /BitsPerCoordinate 8 /BitsPerComponent 8",
       "Missing or invalid BitsPerFlag in shading dictionary"},
      {"/ShadingType 7 /BitsPerFlag 8 /BitsPerCoordinate 0 /BitsPerComponent 8",
       "Missing or invalid BitsPerCoordinate in shading dictionary"},
      {"/ShadingType 4 /BitsPerFlag 8 /BitsPerCoordinate 8 /BitsPerComponent 0",
       "Missing or invalid BitsPerComponent in shading dictionary"},
  };
  for (const Case& c : cases) {
    PdfFixture fx;
    fx.stream(1, c.entries + " /ColorSpace /DeviceGray /Decode [0 1 0 1 0 1]", "abcd");
    FixtureTable* table;
    std::string data;
    testsupport::ErrorCapture capture;
    GfxShading* s = parseObject(fx, 1, &table, &data);
    EXPECT_EQ(s, nullptr) << c.entries;
    // The whole list is compared, so a second message for the same dictionary would fail the test
    // as well.
    EXPECT_EQ(capture.texts(), std::vector<std::string>{c.message});
    delete table;
  }
}

TEST(GfxShadingTest, CoonsPatchFlagTwoContinuesFromBottomEdge) {
  ShadingBitWriter w;
  // Patch 0: flag 0, 12 points, 4 colours.
  w.put(0, 8);
  // Point k is written as (k, 100 + k), so a coordinate in the parsed patch tells which point of
  // the stream it came from.
  for (int k = 0; k < 12; ++k) {
    w.put(k, 8);
    w.put(100 + k, 8);
  }
  for (int c = 0; c < 4; ++c) w.put(c * 50, 8);
  w.align();
  // Patch 1: flag 2, 8 points, 2 colours.
  w.put(2, 8);
  // A patch that shares an edge brings only eight points and two colours; its other four points
  // and two colours come from the patch before it.
  for (int k = 0; k < 8; ++k) {
    w.put(200 + k, 8);
    w.put(k, 8);
  }
  w.put(7, 8);
  w.put(9, 8);
  w.align();
  // Patch 2 starts with flag 5: the data ends there.
  w.put(5, 8);
  PdfFixture fx;
  fx.stream(3,
            "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
            "/Decode [0 255 0 255 0 255]",
            w.bytes);
  FixtureTable* table;
  std::string data;
  GfxShading* s = parseObject(fx, 3, &table, &data);
  ASSERT_NE(s, nullptr);
  auto* p = (GfxPatchMeshShading*)s;
  // The third patch has a flag but no points, so it must not be counted.
  ASSERT_EQ(p->nPatches, 2);
  const GfxShadingPatch& a = p->patches[0];
  const GfxShadingPatch& b = p->patches[1];
  EXPECT_DOUBLE_EQ(a.x[3][3], 6);  // seventh point read
  // With flag 2 the new patch's first edge runs from corner [3][3] of the old one to corner
  // [3][0], and the colours of those two corners go with it.
  EXPECT_DOUBLE_EQ(b.x[0][0], a.x[3][3]);
  EXPECT_DOUBLE_EQ(b.x[0][3], a.x[3][0]);
  EXPECT_EQ(b.color[0][0].c[0], a.color[1][1].c[0]);
  EXPECT_EQ(b.color[0][1].c[0], a.color[1][0].c[0]);
  // The colour range 0 to 255 keeps the raw code 7 as the value 7, which is 7 * 65536 in 16.16.
  EXPECT_EQ(b.color[1][1].c[0], 7 * 65536);
  ReleaseSharedObject(s);
  delete table;
}

// Flag 1 asks for an edge of an earlier patch, and there is none. The result is a shading without
// patches, not a null pointer.
TEST(GfxShadingTest, PatchMeshWhoseFirstPatchSharesAnEdgeIsEmpty) {
  ShadingBitWriter w;
  w.put(1, 8);
  // Even a full patch of sixteen points and four colours needs only 36 bytes here, so the count of
  // zero comes from the flag and not from a lack of data.
  for (int k = 0; k < 40; ++k) w.put(k, 8);
  PdfFixture fx;
  fx.stream(1,
            "/ShadingType 7 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
            "/Decode [0 1 0 1 0 1]",
            w.bytes);
  FixtureTable* table;
  std::string data;
  GfxShading* s = parseObject(fx, 1, &table, &data);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(((GfxPatchMeshShading*)s)->nPatches, 0);
  ReleaseSharedObject(s);
  delete table;
}

// A vertex takes 2 + 32 + 32 + 1 = 67 bits, padded to nine bytes. The two flag bits push both
// coordinates off the byte boundaries, so each 32-bit value has to be joined from buffered bits
// and further bytes.
TEST(GfxShadingTest, ThirtyTwoBitCoordinatesReachTheDecodeMaximum) {
  ShadingBitWriter w;
  for (int i = 0; i < 3; ++i) {
    w.put(0, 2);
    w.put(0xFFFFFFFFull, 32);
    w.put(0, 32);
    w.put(1, 1);
    w.align();
  }
  PdfFixture fx;
  fx.stream(1,
            "/ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 32 /BitsPerComponent 1 /BitsPerFlag 2 "
            "/Decode [0 1 0 1 0 1]",
            w.bytes);
  FixtureTable* table;
  std::string data;
  GfxShading* s = parseObject(fx, 1, &table, &data);
  ASSERT_NE(s, nullptr);
  auto* g = (GfxGouraudTriangleShading*)s;
  ASSERT_EQ(g->nVertices, 3);
  // The code with all 32 bits set must decode to exactly 1.0.
  EXPECT_DOUBLE_EQ(g->vertices[2].x, 1.0);
  EXPECT_EQ(g->vertices[2].color.c[0], 65536);
  ReleaseSharedObject(s);
  delete table;
}

TEST(GfxShadingTest, AxialEntriesAndMessages) {
  PdfFixture fx;
  fx.object(
      1,
      "<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 1 0] /Background [1 0 0] /Extend [true false] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 1 1 1] /N 1 >> >>");
  fx.object(2, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1] /Function [] >>");
  fx.object(3, "<< /ShadingType 9 >>");
  std::string data = fx.finishClassic("/Root 1 0 R");
  FixtureTable table(data);
  testsupport::ErrorCapture capture;
  PdfObject ref;
  GfxShading* s = GfxShading::parse(ref.makeRef(1, 0), table.get());
  ASSERT_NE(s, nullptr) << (capture.reports.empty() ? "" : capture.reports[0].text);
  auto* axial = (GfxAxialShading*)s;
  // Three background numbers do not fit the four components of DeviceCMYK, so the background is
  // dropped with a message while the shading itself is kept.
  EXPECT_EQ(axial->hasBackground, 0);
  EXPECT_EQ(axial->extend0, 1);
  EXPECT_EQ(axial->extend1, 0);
  GfxColorValue c;
  axial->getColor(0.5, &c);
  // C0 is 0, C1 is 1 and the exponent is 1, so halfway along the axis a component is 0.5, or
  // 0x8000.
  EXPECT_EQ(c.c[3], 0x8000);
  // The second parse is served by the document's cache.
  GfxShading* again = GfxShading::parse(&ref, table.get());
  // Both parses return the same object, but each result is released separately.
  EXPECT_EQ(again, s);
  ReleaseSharedObject(again);
  ReleaseSharedObject(s);
  EXPECT_EQ(GfxShading::parse(ref.makeRef(2, 0), table.get()), nullptr);
  EXPECT_EQ(GfxShading::parse(ref.makeRef(3, 0), table.get()), nullptr);
  // Background is reported once although object 1 was parsed twice, because the cached shading is
  // not built again.
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Bad Background in shading dictionary",
                                                       "Missing or invalid Coords in shading dictionary",
                                                       "Unknown shading type 9"}));
}

}  // namespace

// A patch of 30 bits (flag 2, twelve 1-bit points, four 1-bit colours) takes 4 bytes of data
// and hundreds of bytes parsed: a megabyte of zeros asked for 200 MB. One shading keeps at
// most its share of memory, its real size is what the cache counts, and a document's shadings
// together stay within the table's budget.
TEST(GfxShadingTest, MeshMemoryIsBoundedPerShadingAndPerDocument) {
  const std::string dict =
      "/ShadingType 6 /ColorSpace /DeviceGray /BitsPerCoordinate 1 /BitsPerComponent 1 /BitsPerFlag 2 "
      "/Decode [0 1 0 1 0 1]";
  // At four bytes a patch, this megabyte describes 262144 patches.
  std::string zeros(1 << 20, '\0');
  PdfFixture fx;
  fx.stream(1, dict, zeros);
  fx.stream(2, dict, zeros);
  std::string data = fx.finishClassic("/Root 1 0 R");
  FixtureTable table(data);
  // The budget has room for the first of these two meshes but not for both.
  table->parsedMemoryBudget = 40 << 20;
  testsupport::ErrorCapture errors;
  PdfObject ref;
  ref.makeRef(1, 0);
  GfxShading* first = GfxShading::parse(&ref, table.get());
  ASSERT_NE(first, nullptr);
  GfxPatchMeshShading* mesh = (GfxPatchMeshShading*)first;
  EXPECT_LE((size_t)mesh->nPatches * sizeof(GfxShadingPatch), GfxShading::maxMeshBytes);
  // The lower bound shows that a mesh over its limit is cut short and not thrown away.
  EXPECT_GT(mesh->nPatches, 1000);
  EXPECT_GE(first->memorySize(), (size_t)mesh->nPatches * sizeof(GfxShadingPatch));
  // The cache holds one shading so far, so its byte count must equal what that shading reports for
  // itself.
  EXPECT_EQ(GfxShading::getCache(table.get())->getCurrentBytes(), (long long)first->memorySize());
  auto count = [&](const char* text) {
    std::vector<std::string> texts = errors.texts();
    return std::count(texts.begin(), texts.end(), std::string(text));
  };
  EXPECT_EQ(count("Too many patches in shading mesh"), 1);

  ref.makeRef(2, 0);
  // The first shading is still held and counted at this point, which is why a second one of the
  // same size is refused.
  EXPECT_EQ(GfxShading::parse(&ref, table.get()), nullptr);
  EXPECT_EQ(count("Shadings exceed the document's memory budget"), 1);
  EXPECT_LE(table->getParsedMemory(), table->parsedMemoryBudget);
  ReleaseSharedObject(first);
}
