/*
 * Feeds small fonts built in memory to the identifier by three routes: a StreamReader over a byte
 * callback, a file on disk and a PDF stream object. identifyBytes and identifyOnDisk wrap the
 * first two so that one table of cases can demand the same kind from both. Further tests pin down
 * how many bytes a stream gives up, how far ahead a table may lie and which reads a forward-only
 * reader refuses. Installed fonts are tried where present.
 */
#include "engine/content/fontfile/FontFileIdentifier.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/content/fontfile/FontFileReader.h"
#include "tests/support/FontTestSupport.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfObject.h"

namespace {
// A byte source over a vector that counts what it hands out.
struct CountingSource {
  const Bytes* bytes;
  size_t next = 0;
  // Static with a void* self, as StreamReader takes a plain callback and its context. next moves
  // just for bytes handed out, so at the end it stays at the vector's size and -1 repeats.
  static int getChar(void* self) {
    CountingSource* s = (CountingSource*)self;
    return s->next < s->bytes->size() ? (*s->bytes)[s->next++] : -1;
  }
};

int identifyBytes(const Bytes& bytes, size_t* consumed = nullptr) {
  CountingSource source{&bytes};
  StreamReader reader(&CountingSource::getChar, &source);
  int kind = reader.identifyFontType();
  if (consumed) *consumed = source.next;
  return kind;
}

int identifyOnDisk(const Bytes& bytes) {
  TestTempDir dir;
  writeBytes(dir.file("font.bin"), bytes);
  return identifyFontFile(dir.file("font.bin").c_str());
}

// A PFB segment header is 0x80, the type 1 for text and the length in four bytes, lowest first: a
// text of 21 bytes gives hex 15 00 00 00.
Bytes pfbWithFirstSegment(const std::string& text) {
  Bytes b = {0x80, 0x01};
  uint32_t n = (uint32_t)text.size();
  for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(n >> (8 * i)));
  appendText(b, text);
  return b;
}

Bytes otfWithCff(const Bytes& cff) {
  std::vector<SfntTable> tables = basicTrueTypeTables(2);
  tables.resize(4);  // head, hhea, maxp, hmtx
  tables.push_back({"CFF ", cff});
  return buildSfnt("OTTO", tables);
}

Bytes collectionOf(const Bytes& font) {
  Bytes b;
  appendText(b, "ttcf");
  put32(b, 0x00010000);
  put32(b, 1);
  // The font starts at 16: tag, version, count and this one offset take four bytes each.
  put32(b, 16);
  append(b, font);  // the font's own offsets are relative to the collection: fine here
  return b;
}
}  // namespace

TEST(FontFileIdentifier, KindsOfSmallPrograms) {
  CffSpec cid;
  cid.cidKeyed = true;
  cid.charset = {1, 2};
  CffSpec named;
  named.charset = {34, 35};
  named.codes = {65, 66};
  Bytes strayCff = buildCff(named);
  // The leading space shifts the CFF header to offset 1, and the kind must still be found.
  strayCff.insert(strayCff.begin(), ' ');

  // The last two PFB cases sit on either side of a boundary: the 11 bytes of %!FontType1 are
  // enough, the 10 of %!FontType are not. The OpenType collection is expected as the CID kind
  // although its CFF is name-keyed.
  struct Case {
    const char* what;
    Bytes bytes;
    int kind;
  } cases[] = {
      {"PFA", Bytes{'%', '!', 'P', 'S', '-', 'A', 'd', 'o', 'b', 'e', 'F', 'o', 'n', 't', '-', '1', '.', '0'},
       fontFileType1PFA},
      {"PFA FontType1", Bytes{'%', '!', 'F', 'o', 'n', 't', 'T', 'y', 'p', 'e', '1', '-', '1'},
       fontFileType1PFA},
      {"PFB", pfbWithFirstSegment("%!PS-AdobeFont-1.0: X"), fontFileType1PFB},
      {"PFB short segment", pfbWithFirstSegment("%!FontType1"), fontFileType1PFB},
      {"PFB too short for its text", pfbWithFirstSegment("%!FontType"), fontFileUnknown},
      {"TrueType", buildSfnt(std::string("\0\1\0\0", 4), basicTrueTypeTables(2)), fontFileTrueType},
      {"true", buildSfnt("true", basicTrueTypeTables(2)), fontFileTrueType},
      {"collection", collectionOf(buildSfnt(std::string("\0\1\0\0", 4), basicTrueTypeTables(2))),
       fontFileTrueTypeCollection},
      {"OpenType collection", collectionOf(otfWithCff(buildCff(named))), fontFileOpenTypeCffCid},
      {"OpenType 8-bit", otfWithCff(buildCff(named)), fontFileOpenTypeCff8Bit},
      {"OpenType CID", otfWithCff(buildCff(cid)), fontFileOpenTypeCffCid},
      {"OpenType without CFF", buildSfnt("OTTO", basicTrueTypeTables(2)), fontFileUnknown},
      {"CFF 8-bit", buildCff(named), fontFileCff8Bit},
      {"CFF CID", buildCff(cid), fontFileCffCid},
      {"CFF after a stray byte", strayCff, fontFileCff8Bit},
      {"empty", Bytes{}, fontFileUnknown},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, fontFileUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(identifyBytes(c.bytes), c.kind) << c.what << " (stream)";
    EXPECT_EQ(identifyOnDisk(c.bytes), c.kind) << c.what << " (file)";
  }
}

TEST(FontFileIdentifier, MissingFileAndEmptyFile) {
  TestTempDir dir;
  // A file that cannot be opened has its own kind, distinct from one that opens but holds nothing.
  EXPECT_EQ(identifyFontFile(dir.file("none.ttf").c_str()), fontFileCannotOpen);
  writeBytes(dir.file("empty.ttf"), Bytes{});
  EXPECT_EQ(identifyFontFile(dir.file("empty.ttf").c_str()), fontFileUnknown);
}

TEST(FontFileIdentifier, StreamsAreReadOnlyAsFarAsNeeded) {
  CffSpec named;
  named.charset = {34};
  named.codes = {65};
  Bytes cff = buildCff(named);
  Bytes padded = cff;
  padded.resize(cff.size() + 100000, 0);
  size_t consumed = 0;
  EXPECT_EQ(identifyBytes(padded, &consumed), fontFileCff8Bit);
  // The 100000 zero bytes after the font must stay unread, so the kind has to come from the CFF
  // data alone.
  EXPECT_LE(consumed, cff.size());

  // A stream shorter than any header.
  EXPECT_EQ(identifyBytes(Bytes{0x01}), fontFileUnknown);
  // Three of the four bytes of the TrueType tag 00 01 00 00 are not enough.
  EXPECT_EQ(identifyBytes(Bytes{0x00, 0x01, 0x00}), fontFileUnknown);
}

TEST(FontFileIdentifier, CffTableFarIntoAStream) {
  // The CFF table starts beyond the first window: the stream reader skips forward to it.
  CffSpec cid;
  cid.cidKeyed = true;
  cid.charset = {5};
  std::vector<SfntTable> tables = basicTrueTypeTables(2);
  tables.resize(4);
  tables.push_back({"pad ", Bytes(5000, 0)});
  tables.push_back({"CFF ", buildCff(cid)});
  Bytes otf = buildSfnt("OTTO", tables);
  EXPECT_EQ(identifyBytes(otf), fontFileOpenTypeCffCid);
  EXPECT_EQ(identifyOnDisk(otf), fontFileOpenTypeCffCid);
}

TEST(FontFileIdentifier, ReaderRefusesBadRequests) {
  // Equal bytes make the expected values independent of position, so these reads test acceptance
  // and refusal, not addressing.
  Bytes bytes(2000, 7);
  CountingSource source{&bytes};
  StreamReader reader(&CountingSource::getChar, &source);
  uint32_t v;
  EXPECT_EQ(reader.readByte(-1), -1);
  EXPECT_FALSE(reader.readUVarBE(0, 0, &v));
  // Five bytes would not fit the uint32_t result.
  EXPECT_FALSE(reader.readUVarBE(0, 5, &v));
  EXPECT_TRUE(reader.readUVarBE(0, 3, &v));
  EXPECT_EQ(v, 0x070707u);
  // The order matters: this read moves the window forward, which puts position 10 out of reach for
  // the next one.
  EXPECT_EQ(reader.readByte(1500), 7);
  EXPECT_EQ(reader.readByte(10), -1);  // behind the window of a forward-only source
  // This position is 1,023 below the largest int and must give -1 as well.
  EXPECT_EQ(reader.readByte(0x7FFFFC00), -1);
  EXPECT_EQ(reader.readByte(5000), -1);  // past the end
}

// Installed fonts of a Debian system with the project's font packages.
TEST(FontFileIdentifier, InstalledFonts) {
  struct Case {
    const char* path;
    int kind;
  } cases[] = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fontFileTrueType},
      {"/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf", fontFileTrueType},
      {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", fontFileTrueType},
      // a collection whose first font is OpenType CFF
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", fontFileOpenTypeCffCid},
      {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", fontFileType1PFA},
      {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb", fontFileType1PFB},
      {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", fontFileOpenTypeCff8Bit},
      {"/usr/share/fonts/opentype/urw-base35/D050000L.otf", fontFileOpenTypeCff8Bit},
      {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm", fontFileUnknown},
  };
  int found = 0;
  for (const Case& c : cases) {
    std::string path = installedFont(c.path);
    if (path.empty()) continue;
    ++found;
    EXPECT_EQ(identifyFontFile(path.c_str()), c.kind) << c.path;
  }
  // With none of the fonts installed nothing was compared, so the test reports a skip, not a pass.
  if (found == 0) GTEST_SKIP() << "no installed fonts";
}

TEST(FontFileIdentifier, EmbeddedStreams) {
  CffSpec cid;
  cid.cidKeyed = true;
  cid.charset = {1};
  Bytes cff = buildCff(cid);
  char* block = (char*)malloc(cff.size());
  memcpy(block, cff.data(), cff.size());
  PdfObject none;
  none.makeNull();
  MemStream stream(block, 0, (int)cff.size(), &none, true);
  stream.reset();
  EXPECT_EQ(identifyFontStream(&stream), fontFileCffCid);
  stream.close();
}
