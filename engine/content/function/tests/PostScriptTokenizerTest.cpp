/*
 * Checks the tokenizer that splits CMap text into tokens, together with its number readers and its
 * block-buffered file source. Most tests feed a string through readTextChar and compare the
 * complete list of tokens, so a missing, extra or wrongly split token fails. The file tests use
 * the in-memory reading as their reference: the same bytes must give the same tokens from either
 * source. The last test covers the short cut for plain CID entries, which shares its input
 * position with getToken and must leave that position usable when it refuses.
 */
#include "engine/content/function/PostScriptTokenizer.h"
#include "engine/content/cmap/ToUnicodeMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestTempDir.h"

namespace {

// Reads text to its end through readTextChar, which moves p along the string. The buffer has one
// byte more than the longest token, for the closing NUL.
std::vector<std::string> tokensOf(const std::string& text) {
  const char* p = text.c_str();
  PostScriptTokenizer tokenizer(readTextChar, &p);
  std::vector<std::string> tokens;
  char buffer[PostScriptTokenizer::maxTokenLength + 1];
  int length;
  while (tokenizer.getToken(buffer, &length)) {
    // The reported length must agree with the position of the NUL, so callers may use either one.
    EXPECT_EQ((size_t)length, std::string(buffer).size());
    tokens.push_back(buffer);
  }
  // The call that finds no further token must still write the length. With empty text it is the
  // first call, and length has no value before it.
  EXPECT_EQ(length, 0);
  return tokens;
}

}  // namespace

TEST(PostScriptTokenizerTest, SplitsCMapSyntax) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"/CMapName /UniKS-UCS2-H def", {"/CMapName", "/UniKS-UCS2-H", "def"}},
      {"1 begincidrange\n<8140> <817e> 633\nendcidrange",
       {"1", "begincidrange", "<8140>", "<817e>", "633", "endcidrange"}},
      // White space inside angle brackets is dropped; "<<" runs to the next '>'.
      {"< 00 41 >  <</A 1>>", {"<0041>", "<</A1>", ">"}},
      {"[<0041> <0042>]", {"[", "<0041>", "<0042>", "]"}},
      // Strings keep escaped bytes and end at the first unescaped ')'.
      {"(a\\)b) (c(d)e)", {"(a\\)b)", "(c(d)", "e", ")"}},
      // A comment runs to the end of its line, whatever it holds.
      {"%!PS begincidrange\r12 begincidchar % x\n13", {"12", "begincidchar", "13"}},
      {"/WMode 1 def/Supplement 2", {"/WMode", "1", "def", "/Supplement", "2"}},
      {"{usecmap}", {"{usecmap", "}"}},
      {"", {}},
      {"  \t\r\n\f", {}},
      {"% only a comment", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
  }
}

// Of the 300 bytes, the first 255 are kept and the other 45 are consumed silently. If they stayed
// in the input, they would show up as a second token before "next".
TEST(PostScriptTokenizerTest, CutsLongTokensAndDropsTheirRest) {
  std::string run(300, 'x');
  std::vector<std::string> tokens = tokensOf(run + " next");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], std::string(255, 'x'));
  EXPECT_EQ(tokens[1], "next");
}

// Where char is signed these bytes are negative, so a reader that does not widen them as unsigned
// could take them for the end of input or index a table out of range.
TEST(PostScriptTokenizerTest, BytesAboveAsciiAreRegular) {
  EXPECT_EQ(tokensOf("\xC3\xA9t\xE9 x"), (std::vector<std::string>{"\xC3\xA9t\xE9", "x"}));
}

TEST(PostScriptTokenizerTest, NumberReadersSaturateAndRefuse) {
  EXPECT_EQ(parseDecimalInt("633"), 633);
  EXPECT_EQ(parseDecimalInt("  -12abc"), -12);
  // Overflow stops at the limits of a 32-bit int instead of wrapping.
  EXPECT_EQ(parseDecimalInt("99999999999999999999"), 0x7FFFFFFF);
  EXPECT_EQ(parseDecimalInt("-99999999999999999999"), (int)0x80000000);
  EXPECT_EQ(parseDecimalInt("x"), 0);

  unsigned v = 7;
  EXPECT_TRUE(parseHexDigits("00fF", 4, &v));
  EXPECT_EQ(v, 0xFFu);
  // No digits at all counts as success here and must overwrite the 0xFF left by the call before
  // with 0. scanHexNumber differs: it fails when it finds no digit.
  EXPECT_TRUE(parseHexDigits("", 0, &v));
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(parseHexDigits("12G4", 4, &v));
  // Eight hex digits fill a 32-bit value, so a ninth is refused rather than saturated.
  EXPECT_FALSE(parseHexDigits("123456789", 9, &v));

  int digits = 0;
  // White space and the 0x prefix are skipped and reading stops at the first z. Only 1 and F count
  // as digits, which gives 2.
  EXPECT_TRUE(scanHexNumber(" 0x1Fzz", &v, &digits));
  EXPECT_EQ(v, 0x1Fu);
  EXPECT_EQ(digits, 2);
  // Twelve digits do not fit in 32 bits, so this reader saturates where parseHexDigits refuses.
  EXPECT_TRUE(scanHexNumber("123456789abc", &v, &digits));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_FALSE(scanHexNumber("zz", &v, &digits));

  // The bounded reading answers as the NUL-terminated one does for the text up to the bound.
  const char* texts[] = {" 0x1Fzz",
                         "123456789abc",
                         "zz",
                         "\t\r\n 00aB\n",
                         "0x",
                         "0xg",
                         "  ",
                         "",
                         "12\0"
                         "34"};
  // Each text is cut at every length, so the bound also falls inside the white space, between 0
  // and x, and right after the prefix.
  for (const char* text : texts) {
    size_t full = strlen(text);
    for (size_t length = 0; length <= full + 1; ++length) {
      std::string cut(text, length <= full ? length : full);
      unsigned want = 9, got = 9;
      int wantDigits = -1, gotDigits = -1;
      bool ok = scanHexNumber(cut.c_str(), &want, &wantDigits);
      // Bytes past the bound are never read: the bound falls on a digit that follows.
      std::string padded = cut + "7";
      // For " 0x1Fzz" cut to 4 bytes, the padded text is " 0x17". The bounded reader must answer
      // 0x1 with one digit; 0x17 would mean that it read past the bound.
      EXPECT_EQ(scanHexNumberIn(padded.data(), (int)cut.size(), &got, &gotDigits), ok)
          << text << " " << length;
      // The digit count is compared on failure too, so both readers must treat that output alike.
      // The value is compared only on success.
      EXPECT_EQ(gotDigits, wantDigits) << text << " " << length;
      if (ok) EXPECT_EQ(got, want) << text << " " << length;
    }
  }
}

// A file read through its block buffer gives the tokens of its text, also where tokens and
// the bytes 0 and 255 sit across the blocks' edges.
TEST(PostScriptTokenizerTest, FileSourceGivesTheTokensOfItsText) {
  std::string text;
  // The literal is split after \xff because a hex escape takes in every hex digit that follows,
  // and b is one. The 1500 entries come to 25890 bytes, so the full text spans several blocks of
  // 4096.
  for (int i = 0; i < 1500; ++i)
    text += "<" + std::to_string(1000 + i) + "> " + std::to_string(i) +
            " (a\xff"
            "b)\n";
  text += "% \x01 end";
  // The lengths around 4096 end the file just before, on and just after that edge, and may cut a
  // token short. Length 0 checks an empty file.
  for (size_t length : {(size_t)0, (size_t)1, (size_t)4095, (size_t)4096, (size_t)4097, text.size()}) {
    std::string part = text.substr(0, length);
    TempFile file(part, ".cmap");
    FILE* f = fopen(file.path.c_str(), "rb");
    ASSERT_TRUE(f);
    FileCharSource chars(f);
    std::string read;
    // Bytes must arrive as 0 to 255, with only the end negative. If 0xFF came back as -1, this
    // loop would stop after 11 bytes, in the middle of the first entry's string.
    for (int c; (c = FileCharSource::next(&chars)) >= 0;) read += (char)c;
    EXPECT_EQ(read, part) << length;
    EXPECT_EQ(FileCharSource::next(&chars), -1);  // and stays at the end
    // The first source has read the file to its end, so the second needs the position set back
    // before it fills its own buffer.
    rewind(f);
    FileCharSource again(f);
    PostScriptTokenizer tokenizer(FileCharSource::next, &again);
    std::vector<std::string> tokens;
    char buffer[PostScriptTokenizer::maxTokenLength + 1];
    int n;
    while (tokenizer.getToken(buffer, &n)) tokens.push_back(std::string(buffer, (size_t)n));
    std::vector<std::string> expected;
    const char* p = part.c_str();
    PostScriptTokenizer fromText(readTextChar, &p);
    while (fromText.getToken(buffer, &n)) expected.push_back(std::string(buffer, (size_t)n));
    EXPECT_EQ(tokens, expected) << length;
    fclose(f);
  }
}

// A plain cidchar or cidrange entry is read whole; any other spelling is refused with only
// white space read, so that its tokens still follow.
TEST(PostScriptTokenizerTest, PlainCidEntriesAreReadWholeOrNotAtAll) {
  // codes is 1 for a cidchar entry and 2 for a cidrange entry. bytes is the length of the written
  // code, not of its value: <0041> gives the value 0x41 and 2 bytes. The refused rows mark the
  // limits: codes of at most four bytes, an even number of digits, equal lengths in a range, at
  // most nine CID digits, and white space after each part.
  struct Case {
    const char* text;
    int codes;
    bool plain;
    unsigned code, high, cid;
    int bytes;
    std::vector<std::string> after;
  } cases[] = {
      {" \n<0041> 7\nx", 1, true, 0x41, 0, 7, 2, {"x"}},
      {"<c0FFee> 123456789 x", 1, true, 0xC0FFEE, 0, 123456789, 3, {"x"}},
      {"<00000041>\t7 x", 1, true, 0x41, 0, 7, 4, {"x"}},
      {"<8140> <817e> 633\n", 2, true, 0x8140, 0x817E, 633, 2, {}},
      {"<8140> <817e> 633", 2, false, 0, 0, 0, 0, {"<8140>", "<817e>", "633"}},  // nothing after the CID
      {"<8140> <817e>633 ", 2, false, 0, 0, 0, 0, {"<8140>", "<817e>", "633"}},
      {"<8140><817e> 633 ", 2, false, 0, 0, 0, 0, {"<8140>", "<817e>", "633"}},
      {"<8140> <81> 633 ", 2, false, 0, 0, 0, 0, {"<8140>", "<81>", "633"}},
      {"<41> 7%c\n", 1, false, 0, 0, 0, 0, {"<41>", "7"}},
      {"<41> 1234567890 ", 1, false, 0, 0, 0, 0, {"<41>", "1234567890"}},
      {"<0102030405> 7 ", 1, false, 0, 0, 0, 0, {"<0102030405>", "7"}},
      {"<041> 7 ", 1, false, 0, 0, 0, 0, {"<041>", "7"}},
      {"<0x41> 7 ", 1, false, 0, 0, 0, 0, {"<0x41>", "7"}},
      {"<00 41> 7 ", 1, false, 0, 0, 0, 0, {"<0041>", "7"}},
      {"<0041> +7 ", 1, false, 0, 0, 0, 0, {"<0041>", "+7"}},
      {"endcidchar", 1, false, 0, 0, 0, 0, {"endcidchar"}},
      {"", 1, false, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const char* p = c.text;
    PostScriptTokenizer tokenizer(readTextChar, &p);
    unsigned code = 0, high = 0, cid = 0;
    int bytes = 0;
    EXPECT_EQ(tokenizer.readPlainCidEntry(c.codes, &code, &high, &bytes, &cid), c.plain) << c.text;
    // The outputs are checked only for an accepted entry, and high only when a second code was
    // asked for.
    if (c.plain) {
      EXPECT_EQ(code, c.code) << c.text;
      if (c.codes == 2) EXPECT_EQ(high, c.high) << c.text;
      EXPECT_EQ(cid, c.cid) << c.text;
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
    // After a refusal, getToken must still deliver the whole entry. "<00 41> 7 " is refused for
    // its inner space, yet then gives <0041> and 7.
    std::vector<std::string> rest;
    char buffer[PostScriptTokenizer::maxTokenLength + 1];
    int length;
    while (tokenizer.getToken(buffer, &length)) rest.push_back(buffer);
    EXPECT_EQ(rest, c.after) << c.text;
  }
}
