#include "engine/core/parser/PdfParser.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/stream/MemStream.h"
#include "engine/core/parser/PdfLexer.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/PdfObjectText.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Parses the objects of a text without a table, as texts.
std::vector<std::string> parseAll(const std::string& text) {
  std::vector<std::string> out;
  PdfParser parser(
      nullptr, new PdfLexer(nullptr, new MemStream((char*)text.data(), 0, (int)text.size(), nullptr)), false);
  for (;;) {
    PdfObject obj;
    parser.getObject(&obj);
    bool end = obj.isEof();
    if (!end) out.push_back(objectText(&obj));
    obj.release();
    if (end) break;
  }
  return out;
}

typedef std::vector<std::string> Texts;

TEST(PdfParserTest, ReferencesNeedTwoIntegersAndR) {
  EXPECT_EQ(parseAll("12 0 R"), Texts{"12 0 R"});
  EXPECT_EQ(parseAll("12 0 Q"), (Texts{"12", "0", "cmd:Q"}));
  EXPECT_EQ(parseAll("[1 2 0 R 3]"), Texts{"[1 2 0 R 3]"});
}

// Short arrays are made at their own size once their end is seen, longer ones as they grow:
// both keep every item, nested or cut off by the end of the data.
TEST(PdfParserTest, ArraysOfEveryLength) {
  struct Case {
    const char* text;
    const char* parsed;
  } cases[] = {
      {"[]", "[]"},
      {"[1]", "[1]"},
      {"[1 2 0 R]", "[1 2 0 R]"},
      {"[1 2 3 4]", "[1 2 3 4]"},
      {"[1 2 3 4 5]", "[1 2 3 4 5]"},
      {"[[1] [2 3 4 5 6] [] [[/A]]]", "[[1] [2 3 4 5 6] [] [[/A]]]"},
      {"[1 2 3 4 5 6", "[1 2 3 4 5 6]"},
      {"[(a)", "[(a)]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorCapture errors;
    EXPECT_EQ(parseAll(c.text), Texts{c.parsed});
  }
}

TEST(PdfParserTest, DictionariesKeepOrderAndTheLastOfARepeatedKey) {
  EXPECT_EQ(parseAll("<</A 1 /B [/x (y)] /A 2>>"), Texts{"<</A 2 /B [/x (y)]>>"});
  EXPECT_EQ(parseAll("<< >>"), Texts{"<<>>"});
  // Keys with a shared text and keys with one of their own, written plainly or with escapes.
  EXPECT_EQ(parseAll("<</Type /A /Kids 1 /Ty#70e /B>>"), Texts{"<</Type /B /Kids 1>>"});
  EXPECT_EQ(parseAll("<</Zq 1 /Type 2 /Z#71 3 /Zqq 4>>"), Texts{"<</Zq 3 /Type 2 /Zqq 4>>"});
}

TEST(PdfParserTest, MalformedContainersAreReportedAndKeptPartially) {
  {
    ErrorCapture errors;
    EXPECT_EQ(parseAll("<</A 1 2 /B 3>>"), Texts{"<</A 1 /B 3>>"});
    EXPECT_EQ(errors.count("Dictionary key must be a name object"), 1);
  }
  {
    ErrorCapture errors;
    EXPECT_EQ(parseAll("[1 2"), Texts{"[1 2]"});
    EXPECT_EQ(errors.count("End of file inside array"), 1);
  }
  {
    ErrorCapture errors;
    EXPECT_EQ(parseAll("<</A 1"), Texts{"<</A 1>>"});
    EXPECT_EQ(errors.count("End of file inside dictionary"), 1);
  }
}

TEST(PdfParserTest, NestingStopsAtFiveHundredLevels) {
  std::string text = std::string(600, '[') + std::string(600, ']');
  std::string source = text;
  PdfParser parser(nullptr,
                   new PdfLexer(nullptr, new MemStream((char*)source.data(), 0, (int)source.size(), nullptr)),
                   false);
  PdfObject obj;
  parser.getObject(&obj);
  int depth = 0;
  const PdfObject* level = &obj;
  while (level->isArray() && level->getArray()->getLength() > 0) {
    ++depth;
    level = &level->getArray()->items[0];
  }
  // 500 arrays; inside the deepest one the next bracket comes back as a keyword.
  EXPECT_EQ(depth, 500);
  EXPECT_TRUE(level->isCommand("["));
  obj.release();
}

// A stream whose Length runs past its data: the data ends at the line that holds endstream.
TEST(PdfParserTest, WrongLengthIsRepairedByTheEndstreamSearch) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.add("2 0 obj\n<< /Length 60 >>\nstream\nline one\nline two\nendstream\nendobj\n");
  pdf.offsets[2] = (int)pdf.data.find("2 0 obj");
  pdf.object(3, "(padding so the wrong length stays inside the file, well inside it)");
  std::string file = pdf.finishClassic("/Root 1 0 R");
  FixtureTable table(file);
  ErrorCapture errors;
  PdfObject obj;
  table->fetch(2, 0, &obj);
  ASSERT_TRUE(obj.isStream());
  EXPECT_EQ(streamText(obj.getStream()), "line one\nline two\n");
  EXPECT_EQ(errors.count("Missing 'endstream'"), 1);
  obj.release();
}

struct LengthCase {
  const char* name;
  std::string length;       // the Length entry of object 2
  std::string extraObject;  // object 3, or empty
  const char* message;      // expected report
};

class StreamLengthCases : public ::testing::TestWithParam<LengthCase> {};

// Lengths that cannot be used: the data is found by the endstream search.
TEST_P(StreamLengthCases, FallBackToTheEndstreamSearch) {
  const LengthCase& c = GetParam();
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.stream(2, "", "0123456789", 0, c.length);
  if (!c.extraObject.empty()) pdf.object(3, c.extraObject);
  std::string file = pdf.finishClassic("/Root 1 0 R");
  FixtureTable table(file);
  ErrorCapture errors;
  PdfObject obj;
  table->fetch(2, 0, &obj);
  ASSERT_TRUE(obj.isStream()) << c.name;
  EXPECT_EQ(streamText(obj.getStream()), "0123456789\n") << c.name;
  EXPECT_GE(errors.count(c.message), 1) << c.name;
  obj.release();
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, StreamLengthCases,
    ::testing::Values(LengthCase{"not a number", "/Ten", "", "Bad 'Length' attribute in stream"},
                      LengthCase{"negative", "-5", "", "Bad 'Length' attribute in stream"},
                      LengthCase{"refers to its own object", "2 0 R", "", "Bad 'Length' attribute in stream"},
                      LengthCase{"loop of two lengths", "3 0 R", "<< /Length 2 0 R >>\nstream\nxx\nendstream",
                                 "Bad 'Length' attribute in stream"},
                      LengthCase{"too short", "4", "", "Missing 'endstream'"},
                      LengthCase{"past the end of the file", "100000", "", "Missing 'endstream'"}),
    [](const ::testing::TestParamInfo<LengthCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum((unsigned char)ch)) ch = '_';
      return n;
    });

TEST(PdfParserTest, LengthThroughAReferenceIsUsed) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.stream(2, "", "abc\nendstream inside the data", 0, "3 0 R");
  pdf.object(3, "29");
  std::string file = pdf.finishClassic("/Root 1 0 R");
  FixtureTable table(file);
  ErrorCapture errors;
  PdfObject obj;
  table->fetch(2, 0, &obj);
  ASSERT_TRUE(obj.isStream());
  EXPECT_EQ(streamText(obj.getStream()), "abc\nendstream inside the data");
  EXPECT_TRUE(errors.empty());
  obj.release();
}

// Whatever lookup leads back to the object being parsed, the nesting ends.
TEST(PdfParserTest, AFilterArrayNamingItsOwnStreamEnds) {
  PdfFixture pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  pdf.stream(2, "/Filter [2 0 R] /DecodeParms [2 0 R]", "0123456789");
  std::string file = pdf.finishClassic("/Root 1 0 R");
  FixtureTable table(file);
  ErrorCapture errors;
  PdfObject obj;
  table->fetch(2, 0, &obj);
  ASSERT_TRUE(obj.isStream());
  EXPECT_EQ(streamText(obj.getStream()), "");
  EXPECT_GE(errors.count("Bad filter name"), 1);
  obj.release();
}

TEST(PdfParserTest, StreamsAreRefusedWhereNotAllowed) {
  std::string text = "<< /Length 3 >>\nstream\nabc\nendstream";
  EXPECT_EQ(parseAll(text)[0], "<</Length 3>>");
}

}  // namespace

namespace {
// Parses the first object of a text; the second, when there is one, comes back in *next.
// budget: the bytes the parse may build (0: the default).
PdfObject parseFirst(const std::string& text, PdfObject* next, long long budget = 0) {
  PdfParser parser(
      nullptr, new PdfLexer(nullptr, new MemStream((char*)text.data(), 0, (int)text.size(), nullptr)), false);
  ParseBudget larger(budget);
  if (budget > 0) parser.setBudget(&larger);
  PdfObject first;
  parser.getObject(&first);
  parser.getObject(next);
  return first;
}
}  // namespace

// Containers read from a file are bounded: past the bound the rest is parsed to find the end
// but not kept, one syntax error is reported, and the object after the container is intact.
// Unbounded, a small Flate stream could grow an array past what the allocator accepts. (The
// default parse budget stops such an array before; a budget above it leaves the bound.)
TEST(PdfParserTest, ContainerSizesAreBounded) {
  {
    std::string text = "[";
    for (int i = 0; i < PdfArray::maxParsedLength + 5; ++i) text += "0 ";
    text += "] /After";
    ErrorCapture errors;
    PdfObject next;
    PdfObject array = parseFirst(text, &next, 1LL << 30);
    ASSERT_TRUE(array.isArray());
    EXPECT_EQ(array.getArray()->getLength(), PdfArray::maxParsedLength);
    EXPECT_TRUE(next.isName("After"));
    EXPECT_EQ(errors.count("Too many items in array"), 1);
    EXPECT_EQ(errors.all().size(), 1u);
    array.release();
    next.release();
  }
  {
    std::string text = "<<";
    for (int i = 0; i < PdfDict::maxParsedLength + 3; ++i) text += "/k" + std::to_string(i) + " 1 ";
    text += "/k0 2 >> /After";  // a key already held is still replaced
    ErrorCapture errors;
    PdfObject next;
    PdfObject dict = parseFirst(text, &next, 1LL << 30);
    ASSERT_TRUE(dict.isDict());
    EXPECT_EQ(dict.getDict()->getLength(), PdfDict::maxParsedLength);
    PdfObject value;
    EXPECT_EQ(dict.getDict()->lookup("k0", &value)->getInt(), 2);
    EXPECT_TRUE(next.isName("After"));
    EXPECT_EQ(errors.count("Too many entries in dictionary"), 1);
    dict.release();
    next.release();
  }
}
