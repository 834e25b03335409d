/*
 * Tests GfxContentParser by turning what it reads into text and comparing that with expected
 * dumps. The dump reads operators until the parser returns none, prints their operands and weaves
 * in the captured reports, so the wording, order and position of errors are checked along with the
 * tokens. The golden cases run once over the whole content and once streamed, and both must give
 * the same text. Other tests drive the parser directly to look at nesting depth and at the stream
 * of an inline image.
 */
#include "engine/content/interpreter/GfxContentParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/GfxTestSupport.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

using gfxtest::ErrorLog;

namespace {

// SetUp runs before each test body, also for GoldenDumps, which derives from this class.
class GfxContentParserTest : public ::testing::Test {
protected:
  void SetUp() override { gfxtest::ensureEngine(); }
};

// Writes an object in PDF-like notation, calling itself for array items and dictionary values.
// Those are fetched raw and released once printed. A type without a case prints as a question
// mark.
std::string describe(PdfObject* obj) {
  char buf[64];
  switch (obj->type) {
    case pdfBoolean:
      return obj->getBool() ? "true" : "false";
    case pdfInteger:
      return std::to_string(obj->getInt());
    case pdfReal:
      // Prints up to ten significant digits. A whole value gets .0 added, so the real 0 prints as
      // 0.0 and cannot be taken for the integer 0.
      snprintf(buf, sizeof buf, "%.10g", obj->getReal());
      return std::string(buf) + (std::string(buf).find_first_of(".e") == std::string::npos ? ".0" : "");
    case pdfString: {
      std::string s = "(";
      ByteString* str = obj->getString();
      for (int i = 0; i < str->length; ++i) {
        unsigned char c = (unsigned char)str->data[i];
        // Delimiters get a backslash, and bytes outside printable ASCII become three octal digits,
        // so byte 5 prints as \005.
        if (c == '(' || c == ')' || c == '\\') {
          s += '\\';
          s += (char)c;
        } else if (c >= 32 && c < 127) {
          s += (char)c;
        } else {
          snprintf(buf, sizeof buf, "\\%03o", c);
          s += buf;
        }
      }
      return s + ")";
    }
    case pdfName: {
      std::string s = "/";
      for (const char* p = obj->getName(); *p; ++p) {
        unsigned char c = (unsigned char)*p;
        // A name with a space in it prints as /A#20B. The # is escaped too, so a literal one,
        // shown as #23, differs from an escape.
        if (c <= 32 || c >= 127 || c == '#') {
          snprintf(buf, sizeof buf, "#%02X", c);
          s += buf;
        } else {
          s += (char)c;
        }
      }
      return s;
    }
    case pdfNull:
      return "null";
    case pdfArray: {
      std::string s = "[";
      for (int i = 0; i < obj->getArray()->getLength(); ++i) {
        PdfObject item;
        obj->getArray()->getRaw(i, &item);
        s += (i ? " " : "") + describe(&item);
        item.release();
      }
      return s + "]";
    }
    case pdfDictionary: {
      std::string s = "<<";
      PdfDict* d = obj->getDict();
      for (int i = 0; i < d->getLength(); ++i) {
        PdfObject value;
        d->getValueRaw(i, &value);
        // The space goes in front of the key, so an empty dictionary prints as << >>.
        s += std::string(" /") + d->getKey(i) + " " + describe(&value);
        value.release();
      }
      return s + " >>";
    }
    case pdfCmd:
      return std::string("cmd:") + obj->getCmd();
    case pdfError:
      return "<error>";
    case pdfEof:
      return "<eof>";
    default:
      return "?";
  }
}

// The decoded size of an inline image as the image reader computes it: the dictionary's
// width, height, bits and colour space (abbreviated or not).
int inlineImageBytes(PdfDict* dict) {
  // Tries the short key first and the full name only if that gives null. A value that is not an
  // integer counts as the default.
  auto number = [&](const char* a, const char* b, int dflt) {
    PdfObject v;
    dict->lookup(a, &v);
    if (v.isNull()) dict->lookup(b, &v);
    int n = v.isInt() ? v.getInt() : dflt;
    v.release();
    return n;
  };
  PdfObject mask;
  dict->lookup("IM", &mask);
  bool isMask = mask.isBool() && mask.getBool();
  mask.release();
  // One component is assumed unless CS names an RGB space (3) or a CMYK space (4).
  int comps = 1;
  PdfObject cs;
  dict->lookup("CS", &cs);
  if (cs.isName("RGB") || cs.isName("DeviceRGB")) comps = 3;
  if (cs.isName("CMYK") || cs.isName("DeviceCMYK")) comps = 4;
  cs.release();
  int bits = isMask ? 1 : number("BPC", "BitsPerComponent", 8);
  // Rows are rounded up to whole bytes: a mask 12 wide and 2 high takes 2 * ((12 * 1 * 1 + 7) / 8)
  // = 4 bytes. A missing width or height gives 0.
  return number("H", "Height", 0) * ((number("W", "Width", 0) * comps * bits + 7) / 8);
}

// The content's operators, one line each: operands, then the operator. Reports made while an
// operator was read come before it as "! text @position". Inline images show their dictionary
// and decoded data; their undecoded data is skipped up to EI as the interpreter does.
std::string dump(CrossRefTable* xref, PdfObject* content, bool whole) {
  // Must exist before the parser, whose constructor can already report an error.
  ErrorLog log;
  GfxContentParser parser(xref, content, whole);
  std::string out;
  size_t seen = 0;
  // seen counts the reports already printed, so a call adds only those made since the last one.
  auto flushReports = [&]() {
    for (; seen < log.reports.size(); ++seen) {
      out += "! " + log.reports[seen].text + " @" + std::to_string(log.reports[seen].position) + "\n";
    }
  };
  if (!parser.isOk()) {
    flushReports();
    return out + "not ok\n";
  }
  PdfObject args[GfxContentParser::operandSlots];
  int count;
  for (;;) {
    const char* op = parser.readOperator(args, &count);
    // Comes before the null test so that reports made on the way to the end are still printed.
    flushReports();
    if (!op) break;
    std::string line;
    for (int i = 0; i < count; ++i) {
      line += describe(&args[i]) + " ";
      args[i].release();
    }
    line += op;
    // line also holds the operands, so BI is taken as an image only when none precede it.
    if (line == "BI") {
      Stream* image = parser.readInlineImage();
      flushReports();
      if (!image) {
        out += "BI (none)\n";
        continue;
      }
      PdfObject dict;
      dict.makeDict(nullptr);
      PdfDict* d = image->getDictionary() ? image->getDictionary() : dict.getDict();
      PdfObject shown;
      // shown borrows d without a reference of its own and is therefore not released;
      // dict.release() below concerns only the empty fallback dictionary.
      shown.type = pdfDictionary;
      shown.dict = d;
      line += " " + describe(&shown) + " data=";
      int bytes = inlineImageBytes(d);
      image->reset();
      for (int i = 0; i < bytes; ++i) {
        int c = image->readChar();
        // Data that ends early stops the loop, and the dump shows the bytes read so far.
        if (c < 0) break;
        char hex[16];
        snprintf(hex, sizeof hex, "%02x", c);
        line += hex;
      }
      dict.release();
      delete image;
      int c1 = parser.nextChar(), c2 = parser.nextChar();
      for (;;) {
        int c3 = parser.peekChar();
        if ((c1 == 'E' && c2 == 'I' &&
             (c3 == 0 || c3 == 9 || c3 == 10 || c3 == 12 || c3 == 13 || c3 == 32)) ||
            c3 < 0) {
          break;
        }
        c1 = c2;
        c2 = parser.nextChar();
      }
      line += " EI";
    }
    out += line + "\n";
  }
  return out + "end (" + std::to_string(parser.getErrorCount()) + " errors)\n";
}

std::string dumpText(const std::string& text, bool whole = true) {
  PdfObject stream = gfxtest::makeStream("<< >>", text);
  std::string out = dump(nullptr, &stream, whole);
  stream.release();
  return out;
}

struct GoldenCase {
  // Becomes part of the test name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> streams;  // one: a stream; more: an array of streams
  // Expected output for both reading modes. It is written as a raw string, so it must not contain
  // a closing parenthesis directly followed by a double quote.
  const char* dump;
};

// Positions count the bytes consumed: in "1 ) 2" the parenthesis is byte 2 and is reported at 3.
// The line with 33 operands starts at byte 91 and its last number ends at 180. Not all reports
// count as errors: the badly formatted number is reported, yet that case ends with 0. There
// 4294967297, which is 2^32 + 1, reads as 1. In the joined streams the line feed keeps 2 and 0
// apart, where plain joining would give 20. An operator in place of a dictionary value ends the
// dictionary, so the later >> reads as an operator.
const GoldenCase goldenCases[] = {
    {"StreamArrayJoinedWithLF",
     {"q 1 0 0 1 10 2", "0 cm 0 0 m 50 50 l S", "BT /F1 12 Tf (Hi) Tj ET Q"},
     R"(q
1 0 0 1 10 2 0 cm
0 0 m
50 50 l
S
BT
/F1 12 Tf
(Hi) Tj
ET
Q
end (0 errors)
)"},
    {"ThirtyTwoOperandsAreFineTheThirtyThirdEndsTheStream",
     {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 scn\n"
      "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 scn\n"
      "q"},
     R"(1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 scn
! Too many args in content stream @180
end (1 errors)
)"},
    {"AbbreviatedInlineImages",
     {"q BI /W 2 /H 1 /BPC 8 /CS /G /F /AHx ID 41 42> EI Q\n"
      "BI /IM true /W 12 /H 2 /D [1 0] ID\r\n\xff\x0f\x01\x10 EI\n"
      "BI /W 1 /H 1 /CS /RGB /F [/AHx /RL] /DP [null null] ID 02414243 80> EI S"},
     R"(q
BI << /W 2 /H 1 /BPC 8 /CS /G /F /AHx /Inline true >> data=4142 EI
Q
BI << /IM true /W 12 /H 2 /D [1 0] /Inline true >> data=ff0f0110 EI
BI << /W 1 /H 1 /CS /RGB /F [/AHx /RL] /DP [null null] /Inline true >> data=414243 EI
S
end (0 errors)
)"},
    {"CountedErrors",
     {"1 ) 2 { } > <41 4G 4> (open"},
     R"(! Illegal character ')' @3
! Illegal character '{' @7
! Illegal character '}' @9
! Illegal character '>' @11
! Illegal character <47> in hex string @18
! Unterminated string @27
end (6 errors)
)"},
    {"DictionariesAndArrays",
     {"/P << /A 1 /B [1 (x) <41> [true null]] /C << /D -2.5 >> >> BDC\n"
      "<< 1 /A 2 >> gs\n"
      "[1 q 2] 0 d\n"
      "<< /K /V /K2 Tf >> /F 1 Tf"},
     R"(/P << /A 1 /B [1 (x) (A) [true null]] /C << /D -2.5 >> >> BDC
! Dictionary key must be a name object @67
<< /A 2 >> gs
[1 null 2] 0 d
<< /K /V >> >>
/F 1 Tf
end (1 errors)
)"},
    {"NumbersNamesAndStrings",
     {"0.1234567891 1.5-3 -.5 . - 4294967297 -0 12 0 R\n"
      "/A#20B /A#G1 /A#2 \n/#41#42 /Tab#09 () Tj\n"
      "(a(b)c\\)d\\101\\0053\\\nx\\q) <48 65 6c6c 6F> <414> Tj % a comment\n"
      "true false null Do"},
     R"(! Badly formatted number @16
0.123456789 1.53 -0.5 0.0 0 1 0 12 0 R
/A#20B /A#23G1 /A#232 /AB /Tab#09 () Tj
(a\(b\)c\)dA\0053xq) (Hello) (A@) Tj
true false null Do
end (0 errors)
)"},
};

// TEST_P needs both bases: the fixture for SetUp and the parameter interface for GetParam.
class GoldenDumps : public GfxContentParserTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenDumps, MatchWholeAndStreamed) {
  const GoldenCase& c = GetParam();
  PdfObject content;
  // A single string becomes a bare stream and several become an array, so both forms of content
  // are covered.
  if (c.streams.size() == 1) {
    content = gfxtest::makeStream("<< >>", c.streams[0]);
  } else {
    content.makeArray(nullptr);
    for (const std::string& s : c.streams) {
      PdfObject item = gfxtest::makeStream("<< >>", s);
      content.getArray()->add(&item);
    }
  }
  EXPECT_EQ(dump(nullptr, &content, true), c.dump);
  // Streaming must change neither the tokens nor the reported positions, so the same expected text
  // is used again.
  EXPECT_EQ(dump(nullptr, &content, false), c.dump);
  content.release();
}

INSTANTIATE_TEST_SUITE_P(Content, GoldenDumps, ::testing::ValuesIn(goldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.name; });

TEST_F(GfxContentParserTest, TooManyErrorsEndTheContent) {
  std::string text;
  // A round is 4 bytes long, so the 101st parenthesis is byte 400 and is reported at 401. That
  // error exceeds the limit, and the content ends before its q is read.
  for (int i = 0; i < 101; ++i) text += ") q ";
  std::string out = dumpText(text);
  EXPECT_NE(
      out.find("! Illegal character ')' @401\n! Too many errors - giving up on this content stream @-1\n"
               "end (101 errors)\n"),
      std::string::npos)
      << out;
  // A hundred errors are still tolerated.
  text.resize(text.size() - 4);
  // With one round less, the last parenthesis is byte 396. The bad character reads as an error
  // object, which appears as the operand of q.
  out = dumpText(text);
  EXPECT_NE(out.find("@397\n<error> q\nend (100 errors)"), std::string::npos) << out;
}

TEST_F(GfxContentParserTest, OverlongTokensAndDeepNesting) {
  std::string text = std::string(130, 'x') + " Q";
  std::string out = dumpText(text);
  // A command keeps 127 characters; the other 3 of the 130 are dropped instead of forming a second
  // token, and Q is still read as its own operator.
  EXPECT_EQ(out, "! Command token too long @128\n" + std::string(127, 'x') + "\nQ\nend (1 errors)\n");

  // Five hundred levels are arrays; the openers deeper down read as null elements, and the
  // extra closers as operators.
  std::string deep = std::string(600, '[') + "1" + std::string(600, ']') + " S";
  PdfObject stream = gfxtest::makeStream("<< >>", deep);
  GfxContentParser parser(nullptr, &stream, true);
  // The parser goes on reading after this release, so it must keep its own hold on the content.
  stream.release();
  PdfObject args[GfxContentParser::operandSlots];
  int count;
  const char* op = parser.readOperator(args, &count);
  ASSERT_NE(op, nullptr);
  // The first 500 closers end the arrays. The next one is the first to read as an operator, with
  // the finished array as its one operand.
  EXPECT_STREQ(op, "]");
  ASSERT_EQ(count, 1);
  PdfObject* level = &args[0];
  int depth = 0;
  PdfObject item;
  while (level->isArray()) {
    ++depth;
    // Makes sure that element 0, fetched below, exists.
    ASSERT_GE(level->getArray()->getLength(), 1);
    if (depth == 500) {
      EXPECT_EQ(level->getArray()->getLength(), 101);  // 100 nulls and 1
    }
    PdfObject next;
    // level may point at item, so the next level has to be fetched before item is released.
    level->getArray()->getRaw(0, &next);
    item.release();
    item = next;
    level = &item;
  }
  EXPECT_EQ(depth, 500);
  item.release();
  args[0].release();
  // Starts at 1 for the closer read above; 600 closers less the 500 that end arrays make 100.
  int closers = 1;
  while ((op = parser.readOperator(args, &count)) && std::string(op) == "]") ++closers;
  EXPECT_EQ(closers, 100);
  ASSERT_NE(op, nullptr);
  EXPECT_STREQ(op, "S");

  // Dictionaries alike.
  std::string dicts;
  // Nests 600 dictionaries as values of K; the check is that gs is still read as an operator after
  // all the closers.
  for (int i = 0; i < 600; ++i) dicts += "<< /K ";
  dicts += "1";
  for (int i = 0; i < 600; ++i) dicts += " >>";
  dicts += " gs";
  ErrorLog log;
  out = dumpText(dicts);
  EXPECT_NE(out.find("gs\n"), std::string::npos);
}

TEST_F(GfxContentParserTest, InlineImageDictionaryFaults) {
  // The text ends at byte 10 with the dictionary unfinished, so there is no image. The report is
  // not part of the error count.
  std::string out = dumpText("BI /W 1 /H");
  EXPECT_EQ(out, "! End of file in inline image @10\nBI (none)\nend (0 errors)\n");
  // ID is reached here but no data follows it, and the outcome is the same.
  out = dumpText("BI /W 1 ID");
  EXPECT_EQ(out, "! End of file in inline image @10\nBI (none)\nend (0 errors)\n");
  // The stray 5 is byte 3, hence the report at 4. It is skipped, the pairs after it are still
  // read, and the data byte x prints as 78.
  out = dumpText("BI 5 /W 1 /H 1 /BPC 8 /CS /G ID x EI S");
  EXPECT_EQ(out,
            "! Inline image dictionary key must be a name object @4\n"
            "BI << /W 1 /H 1 /BPC 8 /CS /G /Inline true >> data=78 EI\nS\nend (0 errors)\n");
  // "ID" in place of a value ends the dictionary without that key.
  out = dumpText("BI /W 1 /H 1 /CS ID x EI S");
  // Without CS and BPC the helper assumes one component of 8 bits, so a single byte is read.
  EXPECT_EQ(out, "BI << /W 1 /H 1 /Inline true >> data=78 EI\nS\nend (0 errors)\n");
}

TEST_F(GfxContentParserTest, InlineImageStreamRefusesRepositioning) {
  PdfObject stream = gfxtest::makeStream("<< >>", "BI /W 1 /H 1 ID xy EI");
  GfxContentParser parser(nullptr, &stream, true);
  stream.release();
  PdfObject args[GfxContentParser::operandSlots];
  int count;
  ASSERT_STREQ(parser.readOperator(args, &count), "BI");
  Stream* image = parser.readInlineImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getStreamKind(), streamKindOther);
  EXPECT_TRUE(image->isEmbedded());
  // The image gives the tokenizer's position as its own.
  EXPECT_EQ(image->getPos(), parser.getPos());
  // Created only now, so it holds just the reports of the four calls that follow, in the order of
  // the calls.
  ErrorLog log;
  image->setPos(0);
  BaseStream* base = image->getBaseStream();
  EXPECT_EQ(base->makeSubStream(0, false, 0, nullptr), nullptr);
  base->getStart();
  base->moveStart(1);
  EXPECT_EQ(log.joined(),
            "Called setPos() on InlineImageStream\nCalled makeSubStream() on InlineImageStream\n"
            "Called getStart() on InlineImageStream\nCalled moveStart() on InlineImageStream\n");
  for (const gfxtest::Report& r : log.reports) EXPECT_EQ(r.category, errInternalError);
  Stream* copy = image->clone();
  // x is the first data byte, so the refused calls above did not move the reading position.
  EXPECT_EQ(copy->readChar(), 'x');
  EXPECT_EQ(image->readChar(), 'y');  // both read the tokenizer
  ASSERT_NE(copy->getDictionary(), nullptr);
  EXPECT_TRUE(copy->getDictionary()->find("Inline"));
  delete copy;
  delete image;
}

TEST_F(GfxContentParserTest, ContentObjectsThatAreNotStreams) {
  PdfObject array = gfxtest::parseObject("[null]");
  PdfObject s = gfxtest::makeStream("<< >>", "q Q");
  array.getArray()->insert(0, &s);
  // Reading as a whole refuses the array because of its null element, before any operator is read.
  EXPECT_EQ(dump(nullptr, &array, true), "! Invalid object type for content stream @-1\nnot ok\n");
  // Streaming passes over the null without a report and reads the stream beside it.
  EXPECT_EQ(dump(nullptr, &array, false), "q\nQ\nend (0 errors)\n");
  array.release();
  PdfObject number = gfxtest::parseObject("12");
  EXPECT_EQ(dump(nullptr, &number, true), "! Invalid object type for content stream @-1\nnot ok\n");
  EXPECT_EQ(dump(nullptr, &number, false), "! Invalid object type for content stream @-1\nnot ok\n");
  PdfObject empty = gfxtest::parseObject("[]");
  // An empty array counts as empty content when streamed, not as an error.
  EXPECT_EQ(dump(nullptr, &empty, false), "end (0 errors)\n");
  empty.release();
}

TEST_F(GfxContentParserTest, ContentThroughReferences) {
  gfxtest::TestDocument doc;
  doc.stream(2, "", "q 1 0 0 1 5 5 cm");
  doc.stream(3, "/Filter /ASCIIHexDecode", "2051>");  // " Q"
  // The content is reached through two levels of references: the array itself and its elements.
  doc.object(4, "[2 0 R 3 0 R]");
  CrossRefTable* xref = doc.open();
  PdfObject ref;
  ref.makeRef(4, 0);
  EXPECT_EQ(dump(xref, &ref, true), "q\n1 0 0 1 5 5 cm\nQ\nend (0 errors)\n");
  EXPECT_EQ(dump(xref, &ref, false), "q\n1 0 0 1 5 5 cm\nQ\nend (0 errors)\n");
}

TEST_F(GfxContentParserTest, StreamingAcrossBlocksMatchesWholeReading) {
  // Tokens, strings, inline images and errors fall across the 10240-byte block edges.
  std::string text;
  int i = 0;
  // Five blocks of text give several edges, and since the records vary in length, the edges fall
  // at different places within them.
  while (text.size() < 5 * GfxContentParser::blockSize) {
    // The escape is a single octal digit, and the hex string has five digits, so its last one is
    // completed with a 0.
    text += std::to_string(i) + ".25 /Name" + std::to_string(i % 7) + " (str\\" + std::to_string(i % 8) +
            "ing) <4142" + std::to_string(i % 10) + "> [" + std::to_string(i) + " -" + std::to_string(i) +
            "] op";
    if (i % 97 == 0) text += " BI /W 3 /H 1 /CS /G ID abc EI";
    // One stray parenthesis in 53 records stays well below the 101 errors that would end the
    // content early.
    if (i % 53 == 0) text += " )";
    text += (i % 3 == 0) ? "\n" : " ";
    ++i;
  }
  std::string whole = dumpText(text, true);
  std::string streamed = dumpText(text, false);
  // The dumps contain report positions, so when streaming these must count from the start of the
  // content and not of the block.
  EXPECT_EQ(whole, streamed);
  // Both searches make sure that the equal dumps really contain a decoded image and a reported
  // error.
  EXPECT_NE(whole.find("BI << /W 3 /H 1 /CS /G /Inline true >> data=616263 EI"), std::string::npos);
  EXPECT_NE(whole.find("! Illegal character ')' @"), std::string::npos);
}

}  // namespace
