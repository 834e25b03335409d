#include "engine/content/function/PostScriptTokenizer.h"
#include "engine/content/cmap/ToUnicodeMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> tokensOf(const std::string& text) {
  const char* p = text.c_str();
  PostScriptTokenizer tokenizer(readTextChar, &p);
  std::vector<std::string> tokens;
  char buffer[PostScriptTokenizer::maxTokenLength + 1];
  int length;
  while (tokenizer.getToken(buffer, &length)) {
    EXPECT_EQ((size_t)length, std::string(buffer).size());
    tokens.push_back(buffer);
  }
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

TEST(PostScriptTokenizerTest, CutsLongTokensAndDropsTheirRest) {
  std::string run(300, 'x');
  std::vector<std::string> tokens = tokensOf(run + " next");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], std::string(255, 'x'));
  EXPECT_EQ(tokens[1], "next");
}

TEST(PostScriptTokenizerTest, BytesAboveAsciiAreRegular) {
  EXPECT_EQ(tokensOf("\xC3\xA9t\xE9 x"), (std::vector<std::string>{"\xC3\xA9t\xE9", "x"}));
}

TEST(PostScriptTokenizerTest, NumberReadersSaturateAndRefuse) {
  EXPECT_EQ(parseDecimalInt("633"), 633);
  EXPECT_EQ(parseDecimalInt("  -12abc"), -12);
  EXPECT_EQ(parseDecimalInt("99999999999999999999"), 0x7FFFFFFF);
  EXPECT_EQ(parseDecimalInt("-99999999999999999999"), (int)0x80000000);
  EXPECT_EQ(parseDecimalInt("x"), 0);

  unsigned v = 7;
  EXPECT_TRUE(parseHexDigits("00fF", 4, &v));
  EXPECT_EQ(v, 0xFFu);
  EXPECT_TRUE(parseHexDigits("", 0, &v));
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(parseHexDigits("12G4", 4, &v));
  EXPECT_FALSE(parseHexDigits("123456789", 9, &v));

  int digits = 0;
  EXPECT_TRUE(scanHexNumber(" 0x1Fzz", &v, &digits));
  EXPECT_EQ(v, 0x1Fu);
  EXPECT_EQ(digits, 2);
  EXPECT_TRUE(scanHexNumber("123456789abc", &v, &digits));
  EXPECT_EQ(v, 0xFFFFFFFFu);
  EXPECT_FALSE(scanHexNumber("zz", &v, &digits));
}
