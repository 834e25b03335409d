#include "engine/core/parser/PdfObjectStream.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/cache/CStreamCache.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/PdfObjectText.h"
#include "tests/support/StreamTestUtil.h"

namespace {

struct Member {
  int num;
  std::string text;
};

// The decoded form of an object stream: the header pairs, then the objects.
std::string objectStreamData(const std::vector<Member>& members, int* first) {
  std::string header, body;
  for (const Member& m : members) {
    header += std::to_string(m.num) + " " + std::to_string(body.size()) + " ";
    body += m.text + " ";
  }
  *first = (int)header.size();
  return header + body;
}

// A file with object streams, each given as its members; a cross-reference stream lists the
// catalog, every object stream and every member. dictExtra goes into every object stream's
// dictionary; headerOverride replaces a stream's header when not empty.
struct ObjStmFile {
  PdfFixture pdf;
  std::string build(const std::vector<std::vector<Member>>& streams, const std::string& dictExtra = "",
                    const std::vector<std::string>& lengths = {}) {
    const int firstStreamNum = 100;
    pdf.object(1, "<< /Type /Catalog >>");
    std::vector<PdfFixture::XEntry> entries(2, PdfFixture::XEntry{0, 0, 0});
    entries[1] = {1, pdf.offsets[1], 0};
    int maxNum = 1;
    std::vector<std::pair<int, PdfFixture::XEntry>> listed;
    for (size_t s = 0; s < streams.size(); ++s) {
      int first;
      std::string data = objectStreamData(streams[s], &first);
      int num = firstStreamNum + (int)s;
      pdf.stream(num,
                 "/Type /ObjStm /N " + std::to_string(streams[s].size()) + " /First " +
                     std::to_string(first) + " " + dictExtra,
                 data, 0, s < lengths.size() ? lengths[s] : "");
      listed.push_back({num, {1, pdf.offsets[num], 0}});
      for (size_t i = 0; i < streams[s].size(); ++i)
        listed.push_back({streams[s][i].num, {2, num, (long long)i}});
    }
    for (auto& l : listed) maxNum = std::max(maxNum, l.first);
    int xrefNum = maxNum + 1;
    entries.resize((size_t)xrefNum + 1, PdfFixture::XEntry{0, 0, 0});
    for (auto& l : listed) entries[(size_t)l.first] = l.second;
    int at = pdf.size();
    entries[(size_t)xrefNum] = {1, at, 0};
    static const int w[3] = {1, 4, 2};
    std::string data = PdfFixture::xrefStreamData(entries, w);
    pdf.stream(xrefNum, "/Type /XRef /W [1 4 2] /Root 1 0 R /Size " + std::to_string(xrefNum + 1), data);
    pdf.startxref(at);
    return pdf.data;
  }
};

std::string fetchObjText(CrossRefTable* xref, int num, int gen = 0) {
  PdfObject obj;
  xref->fetch(num, gen, &obj);
  std::string s = objectText(&obj);
  obj.release();
  return s;
}

TEST(PdfObjectStreamTest, ObjectsComeOutOfTheirStreams) {
  ObjStmFile f;
  std::string file = f.build({{{10, "(ten)"}, {11, "<< /A [1 2 0 R] >>"}, {12, "42"}}});
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(fetchObjText(table.get(), 10), "(ten)");
  EXPECT_EQ(fetchObjText(table.get(), 11), "<</A [1 2 0 R]>>");
  EXPECT_EQ(fetchObjText(table.get(), 12), "42");
  // The generation of a compressed object is not compared.
  EXPECT_EQ(fetchObjText(table.get(), 12, 7), "42");
}

// Without a block cache (or with a zero byte limit) the objects are parsed when the stream is
// read, and the object-stream cache charges what they were charged against the parse budget.
TEST(PdfObjectStreamTest, ParsedObjectsWithoutTheBlockCache) {
  ObjStmFile f;
  std::string file = f.build({{{10, "(ten)"}, {11, "[1 2 0 R]"}, {12, "42"}}});
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  table->streamCache->maxBytes = 0;
  EXPECT_EQ(fetchObjText(table.get(), 11), "[1 2 0 R]");
  EXPECT_EQ(fetchObjText(table.get(), 12), "42");
  EXPECT_EQ(fetchObjText(table.get(), 10), "(ten)");
  PdfObjectStream* stream = (PdfObjectStream*)table->objStreamCache->lookup(PdfRef{100, 0});
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->getDataLength(), 0);
  EXPECT_GT(stream->getCost(), 3 * 16);
  EXPECT_EQ(table->objStreamCache->getCurrentBytes(), stream->getCost() + 12);
  stream->release();
}

TEST(PdfObjectStreamTest, CachedDataIsChargedByItsLength) {
  ObjStmFile f;
  std::string file = f.build({{{10, "(ten)"}, {11, "(eleven)"}}});
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(fetchObjText(table.get(), 11), "(eleven)");
  // "(ten) (eleven) " from the first object on.
  EXPECT_EQ(table->objStreamCache->getCurrentBytes(), 15 + 12);
}

TEST(PdfObjectStreamTest, AWrongNumberAtAnIndexAnswersNull) {
  ObjStmFile f;
  std::string file = f.build({{{10, "(ten)"}, {11, "(eleven)"}, {12, "(twelve)"}}});
  // Entry 12 names index 2, but the header says the object there is 13.
  size_t header = file.find("12 ");
  file.replace(header, 3, "13 ");
  FixtureTable table(file);
  EXPECT_EQ(fetchObjText(table.get(), 12), "null");
  EXPECT_EQ(fetchObjText(table.get(), 10), "(ten)");
}

// Some writers store an object's index modulo 65536 when one stream holds more objects (the
// two-byte index field of this file's cross-reference stream does the same): the entry then
// names an index whose number differs, and the header's own list finds the object.
TEST(PdfObjectStreamTest, IndexesStoredModulo65536AreFoundByNumber) {
  std::vector<Member> members;
  const int base = 200;  // above the object stream's own number
  for (int i = 0; i < 65540; ++i) members.push_back({base + i, "(o" + std::to_string(i) + ")"});
  ObjStmFile f;
  std::string file = f.build({members});
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  EXPECT_EQ(table->getEntry(base + 65537)->gen, 1);  // the index as stored
  EXPECT_EQ(fetchObjText(table.get(), base + 65537), "(o65537)");
  EXPECT_EQ(fetchObjText(table.get(), base + 1), "(o1)");
  EXPECT_EQ(fetchObjText(table.get(), base + 65539), "(o65539)");
}

TEST(PdfObjectStreamTest, DecreasingOffsetsMakeTheStreamUnreadable) {
  ObjStmFile f;
  std::string file = f.build({{{10, "(aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)"}, {11, "(b)"}, {12, "(c)"}}});
  // Offsets 0, 40, 30 (the header keeps its length).
  size_t at = file.find("10 0 11 ");
  ASSERT_NE(at, std::string::npos);
  size_t second = file.find(" 12 ", at);
  std::string header = file.substr(at, second + 4 - at);
  file.replace(at + 8, 2, "40");
  file.replace(second + 4, 2, "30");
  FixtureTable table(file);
  EXPECT_EQ(fetchObjText(table.get(), 10), "null");
  EXPECT_EQ(fetchObjText(table.get(), 12), "null");
}

TEST(PdfObjectStreamTest, TooManyObjectsAreRefusedWithAMessage) {
  ObjStmFile f;
  std::string file = f.build({{{10, "(ten)"}}});
  file.replace(file.find("/N 1 "), 5, "/N 1000001 ");
  std::string fixed = file;
  // The cross-reference stream moved by 6 bytes; rebuild with the new offsets by reconstruction
  // would lose the object stream, so shift startxref instead.
  size_t sx = fixed.rfind("startxref\n");
  int old = std::stoi(fixed.substr(sx + 10));
  fixed.replace(sx + 10, std::to_string(old).size(), std::to_string(old + 6));
  FixtureTable table(fixed);
  ASSERT_TRUE(table->ok);
  ErrorCapture errors;
  EXPECT_EQ(fetchObjText(table.get(), 10), "null");
  EXPECT_EQ(errors.count("Too many objects in an object stream"), 1);
}

TEST(PdfObjectStreamTest, AStreamStoredWithAnotherGenerationCannotBeRead) {
  ObjStmFile f;
  std::string file = f.build({{{10, "(ten)"}}});
  file.replace(file.find("100 0 obj"), 9, "100 1 obj");
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  table->getEntry(100)->gen = 1;
  EXPECT_EQ(fetchObjText(table.get(), 10), "null");
}

TEST(PdfObjectStreamTest, TheFortyFirstStreamEvictsTheOldest) {
  std::vector<std::vector<Member>> streams;
  for (int s = 0; s < 41; ++s) streams.push_back({{1000 + s, "(" + std::to_string(s) + ")"}});
  ObjStmFile f;
  std::string file = f.build(streams);
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  for (int s = 0; s < 41; ++s) EXPECT_EQ(fetchObjText(table.get(), 1000 + s), "(" + std::to_string(s) + ")");
  EXPECT_EQ(table->objStreamCache->getCount(), 40);
  EXPECT_EQ(table->objStreamCache->lookup(PdfRef{100, 0}), nullptr);
  // Fetching from the evicted stream decodes it again.
  EXPECT_EQ(fetchObjText(table.get(), 1000), "(0)");
  PdfObjectStream* again = (PdfObjectStream*)table->objStreamCache->lookup(PdfRef{100, 0});
  ASSERT_NE(again, nullptr);
  again->release();
}

// An object stream whose Length is an object inside itself is measured by the endstream
// search instead (and the table lock is not taken twice); one whose Length lies in another
// object stream loads that stream on the way.
TEST(PdfObjectStreamTest, LengthsInsideObjectStreams) {
  int first;
  std::vector<Member> inner = {{20, "(twenty)"}};
  std::string innerData = objectStreamData(inner, &first);
  ObjStmFile f;
  std::string file = f.build(
      {{{10, "(ten)"}, {11, std::to_string(innerData.size())}, {12, "(twelve)"}}, inner, {{30, "(thirty)"}}},
      "", {"", "11 0 R", "30 0 R"});
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  {
    ErrorCapture errors;
    EXPECT_EQ(fetchObjText(table.get(), 20), "(twenty)");
    EXPECT_TRUE(errors.empty());
  }
  ErrorCapture errors;
  EXPECT_EQ(fetchObjText(table.get(), 30), "(thirty)");
  EXPECT_EQ(errors.count("Bad 'Length' attribute in stream"), 1);
}

class ConcurrentFetches : public ::testing::TestWithParam<bool> {};

// Four threads fetch members of 50 object streams (more than the cache keeps), with the data
// in the block cache or parsed up front.
TEST_P(ConcurrentFetches, ShareTheCache) {
  std::vector<std::vector<Member>> streams;
  for (int s = 0; s < 50; ++s) {
    std::vector<Member> members;
    for (int i = 0; i < 5; ++i) members.push_back({1000 + s * 5 + i, "[" + std::to_string(s * 5 + i) + "]"});
    streams.push_back(members);
  }
  ObjStmFile f;
  std::string file = f.build(streams);
  FixtureTable table(file);
  ASSERT_TRUE(table->ok);
  if (!GetParam()) table->streamCache->maxBytes = 0;
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t]() {
      for (int round = 0; round < 20; ++round) {
        for (int k = 0; k < 250; ++k) {
          int i = (k * 7 + t * 13 + round) % 250;
          if (fetchObjText(table.get(), 1000 + i) != "[" + std::to_string(i) + "]") ++failures[t];
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0);
}

INSTANTIATE_TEST_SUITE_P(DataKept, ConcurrentFetches, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "InBlockCache" : "AsParsedObjects");
                         });

}  // namespace
