/*
 * Feeds short byte texts to PdfLexer and compares the tokens that come back, each turned into a
 * tagged text by describe so that a mismatch prints readably. The table cases go through lex,
 * which reads a memory stream to its eof, and also check which errors are reported on the way. The
 * other tests drive the lexer token by token over an array of streams, over files whose tokens
 * fall on buffer ends, and for names whose text may be shared. One test needs no lexer and checks
 * the command objects alone.
 */
#include "engine/core/parser/PdfLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/stream/FileStream.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfNameText.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Tokens as short texts: "i:12", "r:1.5", "s:bytes", "n:Name", "c:cmd", "b:true", "null",
// "error", "eof".
std::string describe(PdfObject* t) {
  // Used for reals only. Ten significant digits are printed and trailing zeros dropped, so
  // 1.2345678901 is compared as 1.23456789.
  char buf[64];
  switch (t->type) {
    case pdfInteger:
      return "i:" + std::to_string(t->getInt());
    case pdfReal:
      snprintf(buf, sizeof buf, "r:%.10g", t->getReal());
      return buf;
    case pdfString:
      // Built from pointer and length, so a zero byte inside the string does not cut it short.
      return "s:" + std::string(t->getString()->data, (size_t)t->getString()->length);
    case pdfName:
      return std::string("n:") + t->getName();
    case pdfCmd:
      return std::string("c:") + t->getCmd();
    case pdfBoolean:
      return t->getBool() ? "b:true" : "b:false";
    case pdfNull:
      return "null";
    case pdfError:
      return "error";
    case pdfEof:
      return "eof";
    default:
      return "?";
  }
}

// Reads until the eof token and has no other way out, so a lexer that never gave one would hang
// the test. The eof is pushed as well, so the list is never empty when its last item is popped,
// and an empty text gives an empty list.
std::vector<std::string> lex(const std::string& text) {
  std::vector<std::string> out;
  PdfLexer lexer(nullptr, new MemStream((char*)text.data(), 0, (int)text.size(), nullptr));
  for (;;) {
    PdfObject t;
    lexer.getToken(&t);
    out.push_back(describe(&t));
    bool end = t.isEof();
    t.release();
    if (end) break;
  }
  out.pop_back();  // the final eof
  return out;
}

typedef std::vector<std::string> Tokens;

struct LexCase {
  std::string input;
  Tokens tokens;
  std::string message;  // a report expected while lexing, or empty for none
};

class LexerCases : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerCases, GivesTheTokens) {
  const LexCase& c = GetParam();
  // Must exist before lex runs, since the reports to be counted are made during that call.
  ErrorCapture errors;
  EXPECT_EQ(lex(c.input), c.tokens) << c.input;
  if (c.message.empty()) {
    // The streamed message is evaluated only when the check fails, and then there is a first
    // report to print.
    EXPECT_TRUE(errors.empty()) << errors.all()[0].text;
  } else {
    // Only this message is counted; other reports in the same case would not fail it.
    ASSERT_EQ(errors.count(c.message), 1) << c.input;
  }
}

// Three characters longer than the 127 that the first command token keeps. The expected second
// token has two, so the character at the cut is in neither.
const std::string s130(130, 'k');

// Some results follow from arithmetic. An octal escape takes at most three digits, so \0053 is
// byte 5 and then '3'; \777 is 511, of which the low byte FF stays. A missing last hex digit
// counts as 0, so <4> is 40. Integers wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1, and
// -2147483649 gives 2147483647. A '#' without two hex digits after it stays in the name. The input
// that starts with a zero byte needs its explicit length of 5, or it would be empty.
INSTANTIATE_TEST_SUITE_P(
    Tokens, LexerCases,
    ::testing::Values(
        LexCase{"(a(b)c)", {"s:a(b)c"}, ""}, LexCase{"(a\\)b)", {"s:a)b"}, ""},
        LexCase{"(\\101)", {"s:A"}, ""},
        LexCase{"(\\0053)",
                {"s:\x05"
                 "3"},
                ""},
        LexCase{"(\\777)", {"s:\xFF"}, ""}, LexCase{"(a\\\nb\\\r\nc\\\rd)", {"s:abcd"}, ""},
        LexCase{"(\\n\\r\\t\\b\\f\\q)", {"s:\n\r\t\b\fq"}, ""},
        LexCase{"(abc", {"s:abc"}, "Unterminated string"},
        LexCase{"(abc\\", {"s:abc"}, "Unterminated string"}, LexCase{"<48 65 6C6C 6F>", {"s:Hello"}, ""},
        LexCase{"<4>", {"s:\x40"}, ""}, LexCase{"<4G>", {"s:\x40"}, "Illegal character <47> in hex string"},
        LexCase{"<414", {"s:A\x40"}, "Unterminated hex string"}, LexCase{"/A#20B", {"n:A B"}, ""},
        LexCase{"/A#G1", {"n:A#G1"}, ""}, LexCase{"/A#2 (x)", {"n:A#2", "s:x"}, ""},
        LexCase{"/A#2 x", {"n:A#2", "c:x"}, ""}, LexCase{"/Im#2/Im#2g", {"n:Im#2", "n:Im#2g"}, ""},
        LexCase{"/A#", {"n:A#"}, ""}, LexCase{"/ /B", {"n:", "n:B"}, ""}, LexCase{"/a/b", {"n:a", "n:b"}, ""},
        LexCase{"4294967297", {"i:1"}, ""}, LexCase{"-17 +5", {"i:-17", "c:+5"}, ""},
        LexCase{"1.2345678901", {"r:1.23456789"}, ""}, LexCase{"-.5", {"r:-0.5"}, ""},
        LexCase{"3.-4", {"r:3.4"}, "Badly formatted number"}, LexCase{"- .", {"i:0", "r:0"}, ""},
        LexCase{"1-2", {"i:1", "i:-2"}, ""},
        LexCase{s130, {"c:" + std::string(127, 'k'), "c:kk"}, "Command token too long"},
        LexCase{"{", {"error"}, "Illegal character '{'"}, LexCase{"}", {"error"}, "Illegal character '}'"},
        LexCase{")", {"error"}, "Illegal character ')'"},
        LexCase{">a", {"error", "c:a"}, "Illegal character '>'"},
        LexCase{"<<>>[]", {"c:<<", "c:>>", "c:[", "c:]"}, ""},
        LexCase{"true false null nullx", {"b:true", "b:false", "null", "c:nullx"}, ""},
        LexCase{"% comment\n12%x\r0 R", {"i:12", "i:0", "c:R"}, ""},
        LexCase{std::string("\0\t\f 7", 5), {"i:7"}, ""},
        // The same tokens with their end in sight, which the quick readers take.
        LexCase{"4294967297 -2147483649 - -0 1. ", {"i:1", "i:2147483647", "i:0", "i:0", "r:1"}, ""},
        LexCase{"/MediaBox /Unshared[/Im#2 /A#20B /]/",
                {"n:MediaBox", "n:Unshared", "c:[", "n:Im#2", "n:A B", "n:", "c:]", "n:"},
                ""},
        LexCase{"7 0 R]R R0 Rx", {"i:7", "i:0", "c:R", "c:]", "c:R", "c:R0", "c:Rx"}, ""}));

// The cut at 127 characters applies to commands, not to strings or names.
TEST(PdfLexerTest, LongStringsAndNamesAreKeptWhole) {
  std::string body(5000, 'x');
  EXPECT_EQ(lex("(" + body + ")"), Tokens{"s:" + body});
  EXPECT_EQ(lex("/" + body), Tokens{"n:" + body});
}

// Joined, the two streams would read as the name "Name"; the break must end the name at "Na" and
// start a command at "me".
TEST(PdfLexerTest, TokensNeverSpanTwoStreams) {
  std::string a = "/Na", b = "me 12";
  PdfObject arrayObj;
  arrayObj.makeArray(nullptr);
  PdfObject s1, s2;
  s1.makeStream(new MemStream((char*)a.data(), 0, (int)a.size(), nullptr));
  s2.makeStream(new MemStream((char*)b.data(), 0, (int)b.size(), nullptr));
  arrayObj.getArray()->add(&s1);
  arrayObj.getArray()->add(&s2);
  PdfLexer lexer(nullptr, &arrayObj);
  Tokens got;
  for (;;) {
    PdfObject t;
    lexer.getToken(&t);
    if (t.isEof()) break;
    got.push_back(describe(&t));
    t.release();
  }
  EXPECT_EQ(got, (Tokens{"n:Na", "c:me", "i:12"}));
  // Once the last stream is used up, the position and the next byte both answer -1.
  EXPECT_EQ(lexer.getPos(), -1);
  EXPECT_EQ(lexer.peekByte(), -1);
}

// The lexer takes bytes straight out of a file stream's buffer: tokens that straddle the
// buffer's refills come out whole, positions count the bytes taken, and the stream handed out
// between tokens stands right after them.
TEST(PdfLexerTest, FileStreamTokensAcrossRefillsAndHandOver) {
  TestTempDir dir;
  // Each pad moves the same tokens to other offsets, so that a refill may cut them elsewhere; with
  // 509 the name fills bytes 509 to 516.
  for (int pad : {0, 500, 509, 4090, 4093, 8185}) {
    std::string text(pad, ' ');
    text += "/Name#41 (str) 12 [R] obj";
    // Taken before the tail is added: pad + 25, the offset of the space after "obj".
    size_t afterObj = text.size();
    text += " tail";
    std::string path = dir.file("lex.bin");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    f = fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    PdfObject none;
    {
      // The inner block destroys the lexer before the file it reads from is closed.
      PdfLexer lexer(nullptr, new FileStream(f, 0, false, 0, &none));
      Tokens got;
      for (int i = 0; i < 6; ++i) {
        PdfObject t;
        lexer.getToken(&t);
        got.push_back(describe(&t));
        t.release();
      }
      EXPECT_EQ(got, (Tokens{"n:NameA", "s:str", "i:12", "c:[", "c:R", "c:]"})) << pad;
      PdfObject t;
      lexer.getToken(&t);
      EXPECT_TRUE(t.isCommand("obj")) << pad;
      t.release();
      // The space that ended "obj" must not count as taken, even if the lexer has looked at it.
      EXPECT_EQ(lexer.getPos(), (int)afterObj) << pad;
      Stream* stream = lexer.getStream();
      EXPECT_EQ(stream->getPos(), (int)afterObj) << pad;
      // This read takes the space from the stream directly, and the lexer must then carry on from
      // where the stream stands.
      EXPECT_EQ(stream->readChar(), ' ') << pad;
      lexer.getToken(&t);
      EXPECT_EQ(describe(&t), "c:tail") << pad;
      t.release();
      lexer.getToken(&t);
      EXPECT_TRUE(t.isEof()) << pad;
    }
    fclose(f);
  }
}

// Names, integers and keywords cut by the end of a file stream's buffer at every byte come out
// as they do when they lie whole in it.
TEST(PdfLexerTest, PlainTokensCutByTheBufferEnd) {
  TestTempDir dir;
  const std::string tokens = "/Resources 4294967297 -35 R /Unshared 7.25 Rx\n";
  const Tokens want{"n:Resources", "i:1", "i:-35", "c:R", "n:Unshared", "r:7.25", "c:Rx"};
  // The ends of the first two fills, the first fill having a size of its own.
  for (int first : {FileStream::firstFillSize, FileStream::firstFillSize + FileStream::bufferSize}) {
    // The smallest pad ends the 46 bytes of tokens exactly at the buffer end and the largest
    // starts them there; between them, the cut falls after every byte once. With a pad of first -
    // 5 the buffer ends after "/Reso". The first fill must hold at least 46 bytes, or the pad
    // would be negative.
    for (int pad = first - (int)tokens.size(); pad <= first; ++pad) {
      std::string text(pad, ' ');
      text += tokens;
      std::string path = dir.file("cut.bin");
      FILE* f = fopen(path.c_str(), "wb");
      ASSERT_TRUE(f);
      fwrite(text.data(), 1, text.size(), f);
      fclose(f);
      f = fopen(path.c_str(), "rb");
      ASSERT_TRUE(f);
      PdfObject none;
      Tokens got;
      {
        PdfLexer lexer(nullptr, new FileStream(f, 0, false, 0, &none));
        for (;;) {
          PdfObject t;
          lexer.getToken(&t);
          if (t.isEof()) break;
          got.push_back(describe(&t));
          t.release();
        }
      }
      fclose(f);
      EXPECT_EQ(got, want) << pad;
    }
  }
}

// Commands of the shared keywords own nothing; copies of them own their own text.
TEST(PdfLexerTest, CommonKeywordCommandsCopyAndRelease) {
  // The last three are not among the keywords named below but resemble them, so a match on a part
  // of a keyword would show here.
  for (const char* k :
       {"<<", ">>", "[", "]", "R", "obj", "endobj", "stream", "endstream", "end", "e", "Re"}) {
    PdfObject a, b;
    a.makeCommonCmd(k);
    EXPECT_TRUE(a.isCommand(k)) << k;
    a.copyTo(&b);
    // Released before the copy is checked, so the copy cannot depend on the original.
    a.release();
    EXPECT_TRUE(b.isCommand(k)) << k;
    b.release();
  }
  // The keywords the lexer makes without comparing are the same shared texts.
  const struct {
    PdfCommonKeyword keyword;
    const char* text;
  } named[] = {{kwDictOpen, "<<"},   {kwDictClose, ">>"},  {kwArrayOpen, "["},
               {kwArrayClose, "]"},  {kwRef, "R"},         {kwObj, "obj"},
               {kwEndObj, "endobj"}, {kwStream, "stream"}, {kwEndStream, "endstream"}};
  for (const auto& n : named) {
    PdfObject a, b;
    a.makeCommonCmd(n.keyword);
    b.makeCommonCmd(n.text);
    EXPECT_STREQ(a.getCmd(), n.text);
    // Compares the pointers, not the characters: both ways of making the command must give the one
    // shared text.
    EXPECT_EQ(a.getCmd(), b.getCmd()) << n.text;
    a.release();
    b.release();
  }
}

// Names read by the quick reader find their shared text as the slow reader does (the hash made
// on the way is the table's), and other names are copies.
TEST(PdfLexerTest, QuickNamesTakeTheSharedText) {
  // The space after the last name puts its end in sight too. Im#31 decodes to Im1, and SigX only
  // begins with a shared name, so neither may be taken for shared.
  const std::string text = "/MediaBox /Type /Unshared /Im#31 /Sig /SigX ";
  PdfLexer lexer(nullptr, new MemStream((char*)text.data(), 0, (int)text.size(), nullptr));
  const struct {
    const char* name;
    bool shared;
  } want[] = {{"MediaBox", true}, {"Type", true}, {"Unshared", false},
              {"Im1", false},     {"Sig", true},  {"SigX", false}};
  // The expected names stand in the order of the text, one token for each.
  for (const auto& w : want) {
    PdfObject t;
    lexer.getToken(&t);
    ASSERT_TRUE(t.isName(w.name)) << describe(&t);
    EXPECT_EQ(isSharedNameText(t.getName()), w.shared) << w.name;
    t.release();
  }
}

}  // namespace
