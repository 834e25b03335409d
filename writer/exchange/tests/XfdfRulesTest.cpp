/*
 * Checks the rules that turn single attribute values into text and back: flags, colours, numbers,
 * number lists, points and style words. The tests call the functions directly with fixed inputs
 * and results, and several feed the written text back to the parser. They also settle what bad
 * input gives, which is a default, a dropped item or a refusal depending on the rule.
 */
#include "writer/exchange/XfdfRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kv::xfdf;

TEST(XfdfRules, FlagWordsAreWrittenInBitOrder) {
  EXPECT_EQ(flagWords(0), L"");
  EXPECT_EQ(flagWords(0x44), L"print,readonly");
  EXPECT_EQ(flagWords(0x2FF), L"invisible,hidden,print,nozoom,norotate,noview,readonly,locked,togglenovie");
  // Bit 0x100 has no word.
  EXPECT_EQ(flagWords(0x100), L"");
}

TEST(XfdfRules, FlagWordsAreFoundAsSubstrings) {
  // Separators do not matter and case does. togglenovie, without a final w, does not contain
  // noview and gives 0x200 alone.
  const struct {
    const wchar_t* text;
    int flags;
  } cases[] = {
      {L"readonly,print", 0x44}, {L"togglenovie", 0x200}, {L"xxnoviewyy", 0x20}, {L"Print", 0}, {L"", 0},
      {L"hidden locked", 0x82},
  };
  for (const auto& c : cases) EXPECT_EQ(parseFlagWords(c.text), c.flags) << std::wstring(c.text).size();
  // What is written reads back as the same bits.
  EXPECT_EQ(parseFlagWords(flagWords(0x2FF)), 0x2FF);
}

TEST(XfdfRules, ColoursAreUpperCaseRedFirstAndReadOnlyAtSevenCharacters) {
  EXPECT_EQ(formatColor(0x0000FF), L"#FF0000");
  // Red is the low byte: 0x10ABCD has red CD, green AB and blue 10.
  EXPECT_EQ(formatColor(0x10ABCD), L"#CDAB10");
  // The length is what counts, not the first character, so xCDAB10 is read. Empty text means no
  // colour, while the other wrong lengths here give 0.
  const struct {
    const wchar_t* text;
    int32_t color;
  } cases[] = {
      {L"#FF0000", 0x0000FF}, {L"#ff8000", 0x0080FF}, {L"#FFF", 0}, {L"", kNoColor},
      {L"xCDAB10", 0x10ABCD}, {L"#FF00000", 0},       {L"red", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(readColor(c.text), c.color) << std::wstring(c.text).size();
}

TEST(XfdfRules, NumbersHaveSixOrThreeDecimalsAndNeverAnInfinity) {
  EXPECT_EQ(formatNumber(12.5), L"12.500000");
  EXPECT_EQ(formatNumber(-0.0000004), L"-0.000000");
  EXPECT_EQ(formatNumber3(0.5), L"0.500");
  EXPECT_EQ(formatNumber3(std::numeric_limits<double>::infinity()), L"0.000");
  EXPECT_EQ(formatNumber(std::numeric_limits<double>::quiet_NaN()), L"0.000000");
  // The largest double still fits the buffer.
  EXPECT_EQ(formatNumber(std::numeric_limits<double>::max()).size(), 309u + 7u);
}

TEST(XfdfRules, NumbersParseLikeTheCLibraryButOnlyWhenFinite) {
  const struct {
    const wchar_t* text;
    bool ok;
    double value;
  } cases[] = {
      {L"2", true, 2},    {L"  -1.25", true, -1.25}, {L"+3e2", true, 300}, {L"4abc", true, 4},
      {L".5", true, 0.5}, {L"abc", false, 0},        {L"", false, 0},      {L"inf", false, 0},
      {L"nan", false, 0}, {L"1e999", false, 0},      {L"-", false, 0},     {L"1.5.3", true, 1.5},
  };
  for (const auto& c : cases) {
    // The start value differs from every expected one, so a parser that reports success without
    // storing a number is caught.
    double v = -7;
    EXPECT_EQ(parseNumber(c.text, v), c.ok) << std::wstring(c.text).size();
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
  // A run of digits longer than any number a record holds is refused, not copied.
  double v;
  EXPECT_FALSE(parseNumber(std::wstring(100000, L'9'), v));
}

TEST(XfdfRules, ListsDropBlanksEmptyItemsAndItemsThatAreNoNumber) {
  EXPECT_EQ(parseNumberList(L" 2 , ,4 "), (std::vector<double>{2, 4}));
  EXPECT_EQ(parseNumberList(L"1,x,nan,3"), (std::vector<double>{1, 3}));
  EXPECT_TRUE(parseNumberList(L",,,").empty());
  const std::wstring dashes = L" 2 , ,4 ";
  EXPECT_EQ(parseDashes(&dashes), (std::vector<double>{2, 4}));
  EXPECT_EQ(parseDashes(nullptr), (std::vector<double>{3}));
  const double values[] = {1, 2.5};
  EXPECT_EQ(formatNumberList(values, 2), L"1.000000,2.500000");
}

TEST(XfdfRules, TuplesNeedEveryNumber) {
  double r[4];
  EXPECT_TRUE(parseNumberTuple(L"1, 2,3.5,4", r, 4));
  EXPECT_DOUBLE_EQ(r[2], 3.5);
  EXPECT_FALSE(parseNumberTuple(L"1,2,3", r, 4));
  // A blank may stand before a number but not between it and the comma, unlike in the lists above.
  EXPECT_FALSE(parseNumberTuple(L"1 ,2,3,4", r, 4));
  EXPECT_FALSE(parseNumberTuple(L"1,2,inf,4", r, 4));
}

TEST(XfdfRules, GesturesArePointPairsJoinedBySemicolons) {
  EXPECT_EQ(formatGesture({1, 2, 3, 4}), L"1.000000,2.000000;3.000000,4.000000");
  // bad is no pair and the 5 has no partner, so both are dropped and the good pairs stay.
  EXPECT_EQ(parseGesture(L" 1,2 ; bad ;3,4;5"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(parseGesture(formatGesture({-1.5, 0, 7, 8})), (std::vector<double>{-1.5, 0, 7, 8}));
}

TEST(XfdfRules, StyleWords) {
  const wchar_t* words[] = {L"solid", L"dash", L"bevelled", L"inset", L"underline"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(styleWord(i), words[i]);
    EXPECT_EQ(parseStyleWord(words[i]), i);
  }
  EXPECT_EQ(styleWord(5), L"");
  // A word that is not known, here because of its case, reads as 0, the solid style.
  EXPECT_EQ(parseStyleWord(L"Dash"), 0);
}
