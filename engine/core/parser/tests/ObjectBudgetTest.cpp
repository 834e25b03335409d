// The parse budget: objects that a small compressed stream inflates past it fail as
// over-budget errors, reported once, whether the object stream keeps its decoded data in the
// block cache or parses every object at once; what lies within it reads as before.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/cache/CStreamCache.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/parser/PdfLexer.h"
#include "engine/core/parser/PdfParser.h"
#include "engine/core/stream/MemStream.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/HostileObjects.h"
#include "tests/support/PdfFixture.h"

namespace {

const long long kParseBudget = 1 << 20;

struct BombCase {
  ObjectBomb kind;
  const char* name;
  int n;
  bool dataFits;  // the decoded bytes stay within the budget, only the objects pass it
};

const BombCase kBombCases[] = {
    {ObjectBomb::hugeArray, "hugeArray", 1 << 20, false},
    {ObjectBomb::hugeArray, "hugeArray of small text", 300000, true},
    {ObjectBomb::hugeDict, "hugeDict", 150000, false},
    {ObjectBomb::manySmall, "manySmall", 200000, false},
    {ObjectBomb::manySmall, "manySmall of small text", 60000, true},
    {ObjectBomb::deepNesting, "deepNesting", 400000, false},
};

// The object parsed from text with a parser of the given budget.
PdfObject parseWithBudget(const std::string& text, long long budget) {
  MemStream* mem = new MemStream((char*)text.data(), 0, (int)text.size(), nullptr);
  PdfParser parser(nullptr, new PdfLexer(nullptr, mem), false);
  ParseBudget shared(budget);
  parser.setBudget(&shared);
  PdfObject out;
  parser.getObject(&out);
  return out;
}

}  // namespace

TEST(ObjectBudget, BombsFailOverBudgetWithAndWithoutTheBlockCache) {
  for (const BombCase& c : kBombCases) {
    for (bool parsedAtOnce : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (parsedAtOnce ? ", parsed at once" : ", block cache"));
      std::string file = hostileObjectFile(c.kind, c.n);
      ErrorCapture errors;
      FixtureTable table(file);
      ASSERT_TRUE(table->ok);
      table->setObjectBudget(kParseBudget);
      if (parsedAtOnce) table->streamCache->maxBytes = 0;
      for (int round = 0; round < 2; ++round) {
        PdfObject bomb;
        table->fetch(hostileBombNum, 0, &bomb);
        EXPECT_TRUE(bomb.isOverBudget()) << pdfObjectTypeName(bomb.type);
        bomb.release();
      }
      EXPECT_EQ(errors.count("Object 20 needs more than") + errors.count("Object stream 21"), 1)
          << errors.joined();
      // The rest of the document reads.
      PdfObject catalog, content;
      table->fetch(1, 0, &catalog);
      table->fetch(4, 0, &content);
      EXPECT_TRUE(catalog.isDict());
      EXPECT_TRUE(content.isStream());
      catalog.release();
      content.release();
      // What the object-stream cache keeps stays within about the budget.
      EXPECT_LE(table->objStreamCache->getCurrentBytes(), 4 * kParseBudget + 12);
    }
  }
}

// Many small objects within the budget read as before. Parsed at once, all objects of the
// stream count together (about 270 bytes a small dictionary), so the budget here is 4 MB.
TEST(ObjectBudget, ManyObjectsOfOneStreamReadWithinTheBudget) {
  const int n = 10000;
  std::string file = hostileObjectFile(ObjectBomb::manyObjects, n);
  for (bool parsedAtOnce : {false, true}) {
    SCOPED_TRACE(parsedAtOnce ? "parsed at once" : "block cache");
    ErrorCapture errors;
    FixtureTable table(file);
    ASSERT_TRUE(table->ok);
    table->setObjectBudget(4 * kParseBudget);
    if (parsedAtOnce) table->streamCache->maxBytes = 0;
    int dicts = 0;
    for (int num = hostileFirstMember; num < hostileFirstMember + n; ++num) {
      PdfObject v;
      table->fetch(num, 0, &v);
      dicts += v.isDict() ? 1 : 0;
      v.release();
    }
    EXPECT_EQ(dicts, n);
    EXPECT_FALSE(errors.has("Object")) << errors.joined();
  }
}

// The header's claims count too: an object stream whose first object lies past the budget is
// not decoded to find it, and every object it lists fails.
TEST(ObjectBudget, AHeaderThatPointsPastTheBudgetFailsItsObjects) {
  std::string header = "20 " + std::to_string(3 << 20) + " ";
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.stream(21, "/Type /ObjStm /N 1 /First " + std::to_string(header.size()), header + "(far)");
  std::vector<PdfFixture::XEntry> entries(23, PdfFixture::XEntry{0, 0, 0});
  entries[1] = {1, pdf.offsets[1], 0};
  entries[21] = {1, pdf.offsets[21], 0};
  entries[20] = {2, 21, 0};
  int at = pdf.size();
  entries[22] = {1, at, 0};
  static const int w[3] = {1, 4, 2};
  pdf.stream(22, "/Type /XRef /W [1 4 2] /Root 1 0 R /Size 23", PdfFixture::xrefStreamData(entries, w));
  pdf.startxref(at);
  for (bool parsedAtOnce : {false, true}) {
    ErrorCapture errors;
    FixtureTable table(pdf.data);
    table->setObjectBudget(kParseBudget);
    if (parsedAtOnce) table->streamCache->maxBytes = 0;
    PdfObject v;
    table->fetch(20, 0, &v);
    EXPECT_TRUE(v.isOverBudget());
    v.release();
    EXPECT_TRUE(errors.has("Object stream 21 needs more than")) << errors.joined();
  }
}

// The parser charges what it builds: strings by their bytes, containers by their items and
// entries; under the budget the object is whole, past it an error however deep it happened.
TEST(ObjectBudget, TheParserChargesWhatItBuilds) {
  struct Case {
    const char* what;
    std::string text;
    long long budget;
    bool over;
  } cases[] = {
      {"a short array", "[1 2 3]", 1024, false},
      {"a long string", "(" + std::string(5000, 'x') + ")", 4096, true},
      {"a long string within", "(" + std::string(3000, 'x') + ")", 4096, false},
      {"an array deep inside a dictionary", "<< /A [[[1 2 3]]] >>", 1024, false},
      {"many entries",
       [] {
         std::string t = "<<";
         for (int i = 0; i < 2000; ++i) t += "/k" + std::to_string(i) + " 1 ";
         return t + ">>";
       }(),
       16384, true},
      {"nested past the budget",
       "<< /A [ << /B [" +
           [] {
             std::string t;
             for (int i = 0; i < 5000; ++i) t += "0 ";
             return t;
           }() +
           "] >> ] >>",
       32768, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ErrorCapture errors;
    PdfObject v = parseWithBudget(c.text, c.budget);
    EXPECT_EQ(v.isOverBudget(), c.over) << pdfObjectTypeName(v.type);
    EXPECT_EQ(errors.has("Object 0 needs more than"), c.over) << errors.joined();
    v.release();
  }
  // Nothing that an over-budget parse built is left behind.
  int arrays = PdfArray::getLiveCount();
  std::string fives;
  for (int i = 0; i < 5000; ++i) fives += "5 ";
  PdfObject v = parseWithBudget("[[1 2] [3 4] [" + fives + "]]", 1024);
  v.release();
  EXPECT_EQ(PdfArray::getLiveCount(), arrays);
}
