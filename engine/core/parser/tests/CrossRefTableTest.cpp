/*
 * Builds small PDF files in memory, many of them broken or unusual in one respect, opens a
 * CrossRefTable on them and compares its state and the text of fetched objects with what is
 * expected. PdfFixture assembles the bytes and remembers object offsets, and FixtureTable opens
 * the result; its second argument, when true, builds the table from a scan of the file instead of
 * from startxref. An ErrorCapture made before the table also sees the errors of opening, one made
 * after it only those of later calls. The remote tests replace FixtureTable with a block stream
 * that logs its requests, so they can check which bytes were asked for.
 */
#include "engine/core/parser/CrossRefTable.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/objects/PdfDict.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/PdfObjectText.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// A remote document: blocks arrive through the fetch callback from the bytes of a fixture.
struct RemoteSource {
  std::string bytes;
  std::vector<std::pair<int, int>> requests;  // (offset, length)
};

// Logs the request first, then copies straight from the fixture's bytes, so offset and length must
// lie within them.
int fetchFromSource(void* userData, CachedBlockStream* stream, int offset, int length) {
  RemoteSource* source = (RemoteSource*)userData;
  source->requests.push_back({offset, length});
  return stream->writeAt(source->bytes.data() + offset, length, offset);
}

// The stream's length is fixed from source->bytes here, so the bytes must be complete before the
// stream is made, and the source must outlive it.
class RemoteStream : public CachedBlockStream {
public:
  RemoteStream(RemoteSource* source, int memoryBlocks, int blockSize)
      : CachedBlockStream((int)source->bytes.size(), nullptr, nullptr, 0, memoryBlocks, blockSize,
                          fetchFromSource) {
    // Every callback gets its source through this pointer, so it has to be set before the first
    // block is fetched.
    userData = source;
  }
  int getStreamKind() override { return streamKindHttp; }
};

// A failed fetch comes out as "null", so one text comparison covers both found and absent objects.
std::string fetchText(CrossRefTable* xref, int num, int gen = 0) {
  PdfObject obj;
  xref->fetch(num, gen, &obj);
  std::string s = objectText(&obj);
  obj.release();
  return s;
}

// Appends an uncompressed cross-reference stream object; answers its offset.
int addXRefStream(PdfFixture& pdf, int num, const std::vector<PdfFixture::XEntry>& list,
                  const std::string& dict, const int w[3] = nullptr) {
  // One byte of type, two of offset and one of generation. Offsets up to 65535 fit, and the free
  // head's generation is written as 255 in these tests because 65535 needs two bytes.
  static const int defaultW[3] = {1, 2, 1};
  if (!w) w = defaultW;
  std::string data = PdfFixture::xrefStreamData(list, w);
  char ws[64];
  snprintf(ws, sizeof ws, "/W [%d %d %d] ", w[0], w[1], w[2]);
  return pdf.stream(num, std::string("/Type /XRef ") + ws + dict, data);
}

// Two sections: the older one holds objects 1 and 2, the newer one replaces object 2.
PdfFixture twoSections(const std::string& olderPrev, const std::string& newerPrev, int* newerAt) {
  // olderPrev is appended to the older trailer as it stands, while newerPrev replaces the newer
  // trailer's default Prev when it is not empty; both need their own leading space. The newer
  // section's offset is returned through newerAt.
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /V 1 >>");
  pdf.object(2, "(old)");
  int older = pdf.xref(0, 3);
  pdf.trailer("/Size 3 /Root 1 0 R" + olderPrev);
  // Must follow the older section: pdf.offsets keeps one offset per number, and this second object
  // 2 replaces the first one there.
  pdf.object(2, "(new)");
  *newerAt = pdf.add("xref\n0 1\n" + PdfFixture::entry(0, 65535, 'f') + "2 1\n" +
                     PdfFixture::entry(pdf.offsets[2], 0, 'n'));
  std::string prev = newerPrev.empty() ? " /Prev " + std::to_string(older) : newerPrev;
  pdf.trailer("/Size 3 /Root 1 0 R" + prev);
  pdf.startxref(*newerAt);
  return pdf;
}

TEST(CrossRefTableTest, ReadsAClassicFile) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "[1 (two) /three]");
  std::string file = pdf.finishClassic("/Root 1 0 R /Info 2 0 R");
  FixtureTable table(file);
  // Made after the table, so it checks that fetching and looking up report nothing.
  ErrorCapture errors;
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(table->errCode, 0);
  EXPECT_EQ(table->rootNum, 1);
  EXPECT_EQ(table->rootGen, 0);
  EXPECT_EQ(fetchText(table.get(), 2), "[1 (two) /three]");
  EXPECT_EQ(fetchText(table.get(), 1), "<</Type /Catalog /Pages 2 0 R>>");
  // The trailer resolves through the table.
  PdfObject info;
  table->trailer.getDict()->lookup("Info", &info);
  EXPECT_EQ(objectText(&info), "[1 (two) /three]");
  info.release();
  EXPECT_TRUE(errors.empty());
}

// startxref leads to the newer section and its Prev to the older one. Both list object 2, and the
// entry of the section read first stays; object 1 comes from the older section alone.
TEST(CrossRefTableTest, NewerSectionsWin) {
  int newer;
  PdfFixture pdf = twoSections("", "", &newer);
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(fetchText(table.get(), 2), "(new)");
  EXPECT_EQ(table->getSectionCount(), 2);
}

// A Prev that leads back to a section already read ends the chain with a warning.
TEST(CrossRefTableTest, PrevLoopsEndTheChainAndTheFileOpens) {
  int newer;
  // The newer section's offset is known only once the file is built, so ten placeholder characters
  // hold its place. Ten digits replace them, 420 becoming 0000000420 for example, and no other
  // offset in the file moves.
  PdfFixture pdf = twoSections(" /Prev XXXXXXXXXX", "", &newer);
  char digits[16];
  snprintf(digits, sizeof digits, "%010d", newer);
  pdf.data.replace(pdf.data.find("XXXXXXXXXX"), 10, digits);
  ErrorCapture errors;
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  // The section met again is not counted a second time, and both sections stay usable.
  EXPECT_EQ(table->getSectionCount(), 2);
  EXPECT_EQ(errors.count("Infinite loop in xref table"), 1);
  EXPECT_EQ(fetchText(table.get(), 2), "(new)");
}

TEST(CrossRefTableTest, PrevWrittenAsAReferenceUsesItsNumber) {
  int newer;
  PdfFixture probe = twoSections("", "", &newer);
  // The older section holds the first "xref" of the file, as startxref is written only at the end.
  // Everything before it is the same in both files, so the offset found in the probe is right for
  // the second one.
  int older = (int)probe.data.find("xref");
  // This gives "/Prev N 0 R" where a plain number belongs; N is taken as the offset rather than
  // looked up as an object.
  PdfFixture pdf = twoSections("", " /Prev " + std::to_string(older) + " 0 R", &newer);
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(table->getSectionCount(), 2);
  EXPECT_EQ(fetchText(table.get(), 1), "<</Type /Catalog /V 1>>");
}

TEST(CrossRefTableTest, CrossReferenceStreamWhosePrevIsItself) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  // The size before the append is where the stream object will start, which lets the stream name
  // its own offset both in its entry and in Prev.
  int at = pdf.size();
  addXRefStream(pdf, 2, {{0, 0, 255}, {1, pdf.offsets[1], 0}, {1, at, 0}},
                "/Size 3 /Root 1 0 R /Prev " + std::to_string(at));
  pdf.startxref(at);
  ErrorCapture errors;
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_TRUE(table->trailerFromXRefStream);
  EXPECT_EQ(errors.count("Infinite loop in xref table"), 1);
  EXPECT_EQ(table->rootNum, 1);
  EXPECT_EQ(fetchText(table.get(), 1), "<</Type /Catalog>>");
}

TEST(CrossRefTableTest, SubsectionFromOneWithTheFreeHeadStartsAtZero) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(2, "(two)");
  pdf.object(3, "(three)");
  // The header says objects 1 to 4, but the first entry is the free head, which belongs to object
  // 0. Taken literally, object 3 would get the entry of object 2. Shifted down by one, the entries
  // cover 0 to 3, and object 4 is left without one, which shows as offset -1.
  int at =
      pdf.add("xref\n1 4\n" + PdfFixture::entry(0, 65535, 'f') + PdfFixture::entry(pdf.offsets[1], 0, 'n') +
              PdfFixture::entry(pdf.offsets[2], 0, 'n') + PdfFixture::entry(pdf.offsets[3], 0, 'n'));
  pdf.trailer("/Size 4 /Root 1 0 R");
  pdf.startxref(at);
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(table->getEntry(0)->type, xrefEntryFree);
  EXPECT_EQ(table->getEntry(0)->gen, 65535);
  EXPECT_EQ(fetchText(table.get(), 3), "(three)");
  EXPECT_EQ(table->getEntry(4)->offset, -1);
}

TEST(CrossRefTableTest, AMalformedEntryDamagesTheTableAndAScanRepairsIt) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  std::string file = pdf.finishClassic("/Root 1 0 R");
  // Object 1 starts at byte 9, right after the header line.
  size_t entry = file.find("0000000009 00000 n");
  ASSERT_NE(entry, std::string::npos);
  // Byte 10 is the blank between the ten offset digits and the generation; a tab there is enough
  // to make the entry malformed.
  file[entry + 10] = '\t';
  {
    FixtureTable table(file);
    EXPECT_FALSE(table->ok);
    EXPECT_EQ(table->errCode, 3);
    EXPECT_EQ(fetchText(table.get(), 1), "null");
  }
  // The scan finds object 1 by its own header, so the damaged entry no longer matters.
  FixtureTable repaired(file, true);
  ASSERT_TRUE(repaired->ok);
  EXPECT_EQ(fetchText(repaired.get(), 1), "<</Type /Catalog>>");
}

// A hybrid file: a classic section whose trailer names a cross-reference stream for the
// objects that only newer readers see.
TEST(CrossRefTableTest, HybridFilesKeepClassicEntriesAndFillTheRestFromTheStream) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(3, "(classic three)");
  int stream3 = pdf.object(3, "(stream three)");
  pdf.offsets[3] = (int)pdf.data.find("3 0 obj");  // the classic entry names the first one
  int four = pdf.object(4, "(four)");
  int five = pdf.object(5, "(five)");
  int xs = pdf.size();
  // Index [3 4] means four entries starting at object 3: objects 3, 4 and 5, then the stream
  // itself as 6.
  addXRefStream(pdf, 6, {{1, stream3, 0}, {1, four, 0}, {1, five, 0}, {1, xs, 0}}, "/Size 7 /Index [3 4]");
  // Object 5 is free in the classic section (it lives where only the stream says); object 4
  // is not listed there at all.
  int at = pdf.add("xref\n0 4\n" + PdfFixture::entry(0, 65535, 'f') +
                   PdfFixture::entry(pdf.offsets[1], 0, 'n') + PdfFixture::entry(0, 0, 'f') +
                   PdfFixture::entry(pdf.offsets[3], 0, 'n') + "5 1\n" + PdfFixture::entry(0, 0, 'f'));
  pdf.trailer("/Size 7 /Root 1 0 R /XRefStm " + std::to_string(xs));
  pdf.startxref(at);
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_FALSE(table->trailerFromXRefStream);
  // Three cases meet here: object 3 is in both places and the classic entry wins, 4 is only in the
  // stream, and 5 is free in the classic section, so the stream of that same section may fill it.
  EXPECT_EQ(fetchText(table.get(), 3), "(classic three)");
  EXPECT_EQ(fetchText(table.get(), 4), "(four)");
  EXPECT_EQ(fetchText(table.get(), 5), "(five)");
}

// An object that a later update deleted stays deleted even though an older hybrid section's
// stream lists it.
TEST(CrossRefTableTest, NewerFreeEntriesAreNotRevivedByOlderStreams) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  int two = pdf.object(2, "(two)");
  int xs = pdf.size();
  addXRefStream(pdf, 3, {{1, two, 0}}, "/Size 4 /Index [2 1]");
  int older = pdf.add("xref\n0 2\n" + PdfFixture::entry(0, 65535, 'f') +
                      PdfFixture::entry(pdf.offsets[1], 0, 'n') + "2 1\n" + PdfFixture::entry(0, 0, 'f'));
  pdf.trailer("/Size 4 /Root 1 0 R /XRefStm " + std::to_string(xs));
  // Unlike object 5 in the hybrid test, object 2 is free in a newer section than the one whose
  // XRefStm lists it. That entry is a deletion and must not be filled from the older stream, even
  // though the object's bytes are still in the file.
  int newer = pdf.add("xref\n2 1\n" + PdfFixture::entry(0, 1, 'f'));
  pdf.trailer("/Size 4 /Root 1 0 R /Prev " + std::to_string(older));
  pdf.startxref(newer);
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(table->getEntry(2)->type, xrefEntryFree);
  EXPECT_EQ(fetchText(table.get(), 2), "null");
}

TEST(CrossRefTableTest, StreamWithoutIndexCoversZeroToSize) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(2, "(two)");
  int at = pdf.size();
  // With no Index, Size 4 stands for the single range of objects 0 to 3, so the list needs exactly
  // four entries in number order.
  addXRefStream(pdf, 3, {{0, 0, 255}, {1, pdf.offsets[1], 0}, {1, pdf.offsets[2], 0}, {1, at, 0}},
                "/Size 4 /Root 1 0 R");
  pdf.startxref(at);
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(table->size, 4);
  EXPECT_EQ(fetchText(table.get(), 2), "(two)");
  EXPECT_EQ(table->getEntry(0)->type, xrefEntryFree);
}

struct DamagedStreamCase {
  // Serves as the suffix of the generated test's name, so it must be unique and made of letters
  // and digits.
  const char* name;
  std::vector<PdfFixture::XEntry> entries;
  std::string dict;
  int w[3];
};

class DamagedXRefStreams : public ::testing::TestWithParam<DamagedStreamCase> {};

// Defects of a cross-reference stream damage the table (errCode 3) without ending the
// process, whatever sizes it states.
TEST_P(DamagedXRefStreams, MakeTheTableDamaged) {
  // Object 1 and startxref are sound in every case, so the failure can only come from the stream's
  // entries, dictionary or field widths.
  const DamagedStreamCase& c = GetParam();
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  int at = pdf.size();
  addXRefStream(pdf, 2, c.entries, c.dict, c.w);
  pdf.startxref(at);
  FixtureTable table(pdf.data);
  EXPECT_FALSE(table->ok) << c.name;
  EXPECT_EQ(table->errCode, 3) << c.name;
  // A stated size must not decide how far the table grows: hugeSize claims 2147483647 objects but
  // carries data for one.
  EXPECT_LE(table->size, 1 << 20) << c.name;
}

// In hugeIndex, 2147483000 + 1000 is 353 above the largest int, so the end of the range overflows
// unless it is checked first. shortData promises nine entries of four bytes, 36 in all, and
// delivers four bytes. hugeOffset needs 39 bits, more than an int offset holds, and so uses an
// eight-byte field. wideW gives the type field five bytes, type3 uses an entry type beyond 0, 1
// and 2, and negativeIndex starts below object 0.
INSTANTIATE_TEST_SUITE_P(
    Defects, DamagedXRefStreams,
    ::testing::Values(
        DamagedStreamCase{"type3", {{0, 0, 0}, {3, 9, 0}}, "/Size 2 /Root 1 0 R", {1, 2, 1}},
        DamagedStreamCase{"hugeSize", {{0, 0, 0}}, "/Size 2147483647 /Root 1 0 R", {1, 2, 1}},
        DamagedStreamCase{
            "hugeIndex", {{0, 0, 0}}, "/Size 2 /Index [2147483000 1000] /Root 1 0 R", {1, 2, 1}},
        DamagedStreamCase{"wideW", {{0, 0, 0}}, "/Size 1 /Root 1 0 R", {5, 2, 1}},
        DamagedStreamCase{"shortData", {{0, 0, 0}}, "/Size 9 /Root 1 0 R", {1, 2, 1}},
        DamagedStreamCase{"negativeIndex", {{0, 0, 0}}, "/Size 1 /Index [-1 1] /Root 1 0 R", {1, 2, 1}},
        DamagedStreamCase{"hugeOffset", {{1, 0x7FFFFFFFFFll, 0}}, "/Size 1 /Root 1 0 R", {1, 8, 1}}),
    [](const ::testing::TestParamInfo<DamagedStreamCase>& info) { return std::string(info.param.name); });

TEST(CrossRefTableTest, ClassicSubsectionsBeyondTheFileDamageTheTable) {
  // The first header claims 200000000 entries, 4 GB at 20 bytes each, in a tiny file. The second
  // ends beyond the largest int. The third has its one entry present, but at a number far too high
  // for such a file.
  for (const char* header : {"0 200000000", "2147483000 1000", "1000000000 1"}) {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog >>");
    int at = pdf.add(std::string("xref\n") + header + "\n" + PdfFixture::entry(0, 65535, 'f'));
    pdf.trailer("/Size 2 /Root 1 0 R");
    pdf.startxref(at);
    FixtureTable table(pdf.data);
    EXPECT_FALSE(table->ok) << header;
    EXPECT_EQ(table->errCode, 3) << header;
  }
}

TEST(CrossRefTableTest, GenerationMismatchAnswersNullSilently) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(5, "(five)");
  std::string file = pdf.finishClassic("/Root 1 0 R");
  FixtureTable table(file);
  ErrorCapture errors;
  // Object 5 exists with generation 0, so asking for generation 1 finds nothing. The numbers -1
  // and 1000000 lie outside the table and must be turned away before they are used as an index.
  EXPECT_EQ(fetchText(table.get(), 5, 1), "null");
  EXPECT_EQ(fetchText(table.get(), 5, 0), "(five)");
  EXPECT_EQ(fetchText(table.get(), -1), "null");
  EXPECT_EQ(fetchText(table.get(), 1000000), "null");
  EXPECT_TRUE(errors.empty());
}

TEST(CrossRefTableTest, ReconstructionKeepsTheLatestHeaderOfTheHighestGeneration) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(7, "(first)");
  pdf.object(7, "(second)");
  // For object 8 the higher generation comes first in the file and still wins over the later
  // header. For object 7 the generations are equal, so the later header wins.
  pdf.object(8, "(generation one)", 1);
  pdf.object(8, "(generation zero)", 0);
  pdf.trailer("/Size 9 /Root 1 0 R");
  FixtureTable table(pdf.data, true);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(fetchText(table.get(), 7), "(second)");
  EXPECT_EQ(table->getEntry(8)->gen, 1);
  EXPECT_EQ(fetchText(table.get(), 8, 1), "(generation one)");
}

TEST(CrossRefTableTest, ReconstructionSkipsAbsurdObjectNumbers) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  // A table reaching this number would need 2147483648 entries. The header is reported and
  // skipped, and the rest of the file still opens.
  pdf.add("2147483647 0 obj\n(far)\nendobj\n");
  pdf.trailer("/Size 2 /Root 1 0 R");
  ErrorCapture errors;
  FixtureTable table(pdf.data, true);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(errors.count("Bad object number"), 1);
  EXPECT_LE(table->size, 1 << 20);
}

TEST(CrossRefTableTest, ReconstructionWithoutTrailerOrCatalogFails) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Pages /Kids [] /Count 0 >>");
  // The word stands inside a string, not as the Type of a dictionary, so it must not make this
  // object the root.
  pdf.object(2, "(text naming a /Catalog)");
  pdf.trailer("/Size 3");
  ErrorCapture errors;
  FixtureTable table(pdf.data, true);
  EXPECT_FALSE(table->ok);
  EXPECT_EQ(table->errCode, 3);
  EXPECT_EQ(errors.count("Couldn't find trailer dictionary"), 1);
}

// A file cut before its trailer, or whose trailer lost its Root: the root is the catalog found
// among the objects, its latest version, and a trailer is made for it.
TEST(CrossRefTableTest, ReconstructionWithoutTrailerTakesTheCatalogAmongTheObjects) {
  for (const char* ending : {"", "trailer\n<< /Size 5 >>\n"}) {
    PdfFixture pdf;
    pdf.object(1, "<< /Type /Catalog /V 1 >>");
    pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    // Type is neither the first key nor on the opening line, so a search for the plain text "<<
    // /Type /Catalog" would miss this catalog.
    pdf.object(3, "<<\n/Pages 2 0 R\n/Type /Catalog /V 2\n>>");
    pdf.object(4, "(an old version of 3 follows, then the current one)");
    pdf.add("5 0 obj\n<< /Type /Catalog /V 3 >>\nendobj\n");
    // The later header replaces the catalog that object 5 was at first. That leaves 1 and 3 as
    // candidates, and the later of them is taken.
    pdf.object(5, "(not a catalog any more)");
    pdf.add(ending);
    ErrorCapture errors;
    FixtureTable table(pdf.data, true);
    ASSERT_TRUE(table->ok) << ending;
    EXPECT_EQ(table->rootNum, 3);
    EXPECT_EQ(table->rootGen, 0);
    // Size is 6, one more than the highest object number, in both rounds: the /Size 5 of the
    // trailer without a Root is not carried over.
    EXPECT_EQ(objectText(&table->trailer), "<</Size 6 /Root 3 0 R>>");
    EXPECT_EQ(errors.count("No trailer: the catalog is object 3"), 1);
  }
}

// A file written with object streams has no "trailer" keyword: a scan takes the
// cross-reference stream's dictionary as the trailer, and that stream still locates the
// objects kept in object streams, which have no header of their own to find.
TEST(CrossRefTableTest, ReconstructionTakesACrossReferenceStreamAsTheTrailer) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 3 0 R >>");
  // The index part "3 0 " takes four bytes, which is what First says; object 3 then starts at
  // offset 0 after it.
  pdf.stream(2, "/Type /ObjStm /N 1 /First 4", "3 0 (three)");
  int at = pdf.size();
  // The entry {2, 2, 0} places object 3 in object stream 2 at index 0. The last entry is the
  // cross-reference stream itself, object 4.
  addXRefStream(pdf, 4, {{0, 0, 255}, {1, pdf.offsets[1], 0}, {1, pdf.offsets[2], 0}, {2, 2, 0}, {1, at, 0}},
                "/Size 5 /Root 1 0 R");
  pdf.add("startxref\n999999\n%%EOF\n");  // points nowhere
  {
    FixtureTable damaged(pdf.data);
    // Without the scan argument the bad startxref only marks the table as damaged; a scan has to
    // be asked for.
    EXPECT_FALSE(damaged->ok);
  }
  ErrorCapture errors;
  FixtureTable table(pdf.data, true);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(errors.count("Couldn't find trailer dictionary"), 0);
  EXPECT_TRUE(table->trailerFromXRefStream);
  EXPECT_EQ(table->rootNum, 1);
  EXPECT_EQ(fetchText(table.get(), 1), "<</Type /Catalog /Pages 3 0 R>>");
  EXPECT_EQ(fetchText(table.get(), 3), "(three)");
}

TEST(CrossRefTableTest, MissingStartxrefDamagesTheTable) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  // A scan would find the catalog here, but a plain open does not fall back to one when startxref
  // is missing.
  FixtureTable table(pdf.data);
  EXPECT_FALSE(table->ok);
  EXPECT_EQ(table->errCode, 3);
}

TEST(CrossRefTableTest, TrailerWithoutRootIsRebuiltFromAScan) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  int at = pdf.xref(0, 2);
  pdf.trailer("/Size 2");
  pdf.trailer("/Size 2 /Root 1 0 R");  // a second, unreachable trailer that the scan finds
  pdf.startxref(at);
  // No scan is asked for, yet one takes place: the section reads well, and only the missing Root
  // shows that its trailer is of no use. Compare the missing startxref, which leaves the table
  // damaged.
  FixtureTable table(pdf.data);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(table->rootNum, 1);
}

TEST(CrossRefTableTest, StreamEndsFoundByAScanGiveTheStreamLength) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  // The last argument puts an unusable value into the stream's dictionary, so the end must come
  // from the scan.
  pdf.stream(2, "", "data\nmore", 0, "/Bad");
  pdf.trailer("/Size 3 /Root 1 0 R");
  FixtureTable table(pdf.data, true);
  ASSERT_TRUE(table->ok);
  int end = 0;
  int dataStart = (int)pdf.data.find("data\nmore");
  ASSERT_TRUE(table->findStreamEnd(dataStart, &end));
  EXPECT_EQ(end, (int)pdf.data.find("endstream"));
  // The search runs forward from the given position, and past the file's only "endstream" there is
  // nothing left to find.
  EXPECT_FALSE(table->findStreamEnd(end + 1, &end));
  ErrorCapture errors;
  PdfObject obj;
  table->fetch(2, 0, &obj);
  ASSERT_TRUE(obj.isStream());
  // The data runs up to the keyword itself, so the line break before "endstream" counts as part of
  // it.
  EXPECT_EQ(streamText(obj.getStream()), "data\nmore\n");
  EXPECT_TRUE(errors.empty());
  obj.release();
}

TEST(CrossRefTableTest, MakeRefTakesTheEntryGenerationForANegativeOne) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.object(2, "(x)", 3);
  std::string file = pdf.finishClassic("/Root 1 0 R");
  // The fixture writes generation 0 into the entry although the object's header says 3, so the
  // entry is patched. An entry is 20 bytes long, and replacing it whole moves nothing after it.
  size_t e = file.find(PdfFixture::entry(pdf.offsets[2], 0, 'n'));
  file.replace(e, 20, PdfFixture::entry(pdf.offsets[2], 3, 'n'));
  FixtureTable table(file);
  PdfObject ref;
  table->makeRef(2, -1, &ref);
  EXPECT_EQ(objectText(&ref), "2 3 R");
  // Object 5000 has no entry to take a generation from, so the -1 is kept in the reference.
  table->makeRef(5000, -1, &ref);
  EXPECT_EQ(objectText(&ref), "5000 -1 R");
}

TEST(CrossRefTableTest, DecryptionStateKeepsAtMost32KeyBytes) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  std::string file = pdf.finishClassic("/Root 1 0 R");
  FixtureTable table(file);
  unsigned char key[40];
  // Each byte equals its index, so the 31 read back at index 31 shows that the first 32 bytes were
  // kept and the last eight dropped.
  for (int i = 0; i < 40; ++i) key[i] = (unsigned char)i;
  table->setDecryptionState(-4, true, DecryptKey(key, 40, cryptAES256), 5);
  EXPECT_TRUE(table->encrypted);
  const DecryptKey& out = table->getDocumentKey();
  EXPECT_EQ(out.length, 32);
  EXPECT_EQ(out.algorithm, cryptAES256);
  EXPECT_EQ(out.bytes[31], 31);
}

TEST(CrossRefTableTest, SortedRemoteFilesTakeTheSectionFromTheHead) {
  PdfFixture pdf("%PDF-1.7\n%head /Sorted 2 /N 1 /L0 100 /LN 00000000\n");
  pdf.object(1, "<< /Type /Catalog >>");
  int at = pdf.xref(0, 2);
  pdf.trailer("/Size 2 /Root 1 0 R");
  pdf.startxref(5);  // wrong on purpose: the head must be used
  std::string length = std::to_string(pdf.data.size());
  // The length is padded to the eight digits of the placeholder, 300 becoming 00000300 for
  // example, so the offsets recorded earlier stay right. The head is the first place where eight
  // zeros occur.
  pdf.data.replace(pdf.data.find("00000000"), 8, std::string(8 - length.size(), '0') + length);
  // The section has to lie in the first block of 1024 bytes, or the check on the requests below
  // could not hold.
  ASSERT_LT(at, 1024);
  RemoteSource source;
  source.bytes = pdf.data;
  RemoteStream* remote = new RemoteStream(&source, 0, 1024);
  CrossRefTable* xref = new CrossRefTable(remote, false, nullptr);
  EXPECT_TRUE(xref->ok);
  EXPECT_TRUE(xref->sorted);
  EXPECT_EQ(xref->lastXRefPos, at);
  // The end of the file was never asked for.
  for (auto& r : source.requests) EXPECT_LT(r.first, 1024);
  // The table does not own the stream, so both are deleted here, the table first because it reads
  // from the stream.
  delete xref;
  delete remote;
}

}  // namespace

namespace {

// The count includes the free entry 0, so 3000 gives objects 1 to 2999, each holding its own
// number as text.
std::string bigClassicFile(int objects) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  for (int i = 2; i < objects; ++i) pdf.object(i, "(" + std::to_string(i) + ")");
  int at = pdf.xref(0, objects);
  pdf.trailer("/Size " + std::to_string(objects) + " /Root 1 0 R");
  // Keeps the file's tail (read first, for startxref) away from the entries.
  pdf.add("%" + std::string(4000, '-') + "\n");
  pdf.startxref(at);
  return pdf.data;
}

TEST(CrossRefTableTest, RemoteDocumentsFetchTheEntriesAhead) {
  RemoteSource source;
  source.bytes = bigClassicFile(3000);
  int tableAt = (int)source.bytes.find("xref\n0 3000");
  {
    RemoteStream* remote = new RemoteStream(&source, 0, 1024);
    CrossRefTable* xref = new CrossRefTable(remote, false, nullptr);
    ASSERT_TRUE(xref->ok);
    // This is the last entry of the table, so the fetch fails unless the entries were read through
    // to their end.
    EXPECT_EQ(fetchText(xref, 2999), "(2999)");
    // One request from the block that holds the keyword on brought the entries: no request
    // starts inside them.
    int inside = 0;
    for (auto& r : source.requests) {
      // 3000 entries of 20 bytes take 60000 bytes. One block is left out at either end, since a
      // request for the data next to the entries may start there.
      if (r.first > tableAt + 1024 && r.first < tableAt + 3000 * 20 - 1024) ++inside;
    }
    // The text is put together only when the check fails, as the streamed part of the macro is not
    // evaluated otherwise.
    EXPECT_EQ(inside, 0) << [&] {
      std::string s;
      for (auto& r : source.requests) s += std::to_string(r.first) + "+" + std::to_string(r.second) + " ";
      return s + " table at " + std::to_string(tableAt);
    }();
    delete xref;
    delete remote;
  }
  // A block cache with little memory and no temporary file gets the entries piece by piece.
  source.requests.clear();
  // Four blocks of 1024 bytes hold about 204 entries, so the whole table cannot be kept in memory
  // at once.
  RemoteStream* small = new RemoteStream(&source, 4, 1024);
  CrossRefTable* xref = new CrossRefTable(small, false, nullptr);
  ASSERT_TRUE(xref->ok);
  EXPECT_EQ(fetchText(xref, 1500), "(1500)");
  // No request may exceed the four blocks that fit in memory, so 60000 bytes of entries take at
  // least 15 requests.
  for (auto& r : source.requests) EXPECT_LE(r.second, 4 * 1024);
  delete xref;
  delete small;
}

}  // namespace
