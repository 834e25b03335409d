/*
 * Checks the value rules for talk fields: cutting to a declared size, escaping for the contents
 * document, verdicts on mandatory and over-long values, trimming, and reading flags and numbers
 * from a declaration. The functions take plain texts and numbers and return their result, so the
 * tests are tables of inputs and exact answers. Sizes count wchar_t units, and a size of zero or
 * less sets no limit.
 */
#include "talk/rules/TalkValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using kv::talk::CheckFieldValue;
using kv::talk::ContentsValueText;
using kv::talk::FieldVerdict;

TEST(TalkValues, ContentsTextsAreCutToTheirSizeThenEscaped) {
  struct Case {
    const wchar_t* value;
    int size;
    const wchar_t* written;
  };
  // A blank goes between "]]" and ">", so the text cannot end a CDATA section early. In "]]]>>"
  // the match begins at the second bracket, giving "]]] >>". The cut comes before the escaping, so
  // the written text can be longer than the size: "ab]]>" fits in 5 and is written with 6
  // characters.
  const Case cases[] = {
      {L"0123456789", 4, L"0123"},
      {L"0123", 4, L"0123"},
      {L"", 4, L""},
      {L"0123456789", -1, L"0123456789"},  // a negative size cuts nothing
      {L"0123456789", 0, L"0123456789"},   // nor does a declaration without a size
      {L"a]]>b", 100, L"a]] >b"},
      {L"]]>]]>", 100, L"]] >]] >"},
      {L"]]]>>", 100, L"]]] >>"},
      {L"ab]]>", 4, L"ab]]"},  // cut first: what is left holds no "]]>"
      {L"ab]]>", 5, L"ab]] >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    const std::wstring written = ContentsValueText(c.value, c.size);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(written.find(L"]]>"), std::wstring::npos);
  }
  // A cut never leaves half a surrogate pair behind.
  const std::wstring pair = L"a\xD83D\xDE00";
  // With two-byte wchar_t the text is "a", a high half and a low half. A cut at 2 would keep the
  // high half alone, so it falls back to "a".
  if (sizeof(wchar_t) == 2) {
    EXPECT_EQ(kv::talk::CutToSize(pair, 2), L"a");
  }
  EXPECT_EQ(kv::talk::CutToSize(pair, 3), pair);
}

TEST(TalkValues, CheckingRepairsOnlyWhenAskedAndStopsAtTheFirstFault) {
  struct Case {
    const wchar_t* value;
    int size;
    bool mandatory;
    bool repair;
    int result;
    bool store;
    const wchar_t* stored;
  };
  // The result is 1 for an acceptable value, -1 for one that is too long and -3 for a mandatory
  // one that is empty. Asked to repair, the check returns 1 and gives the value to store: a single
  // blank for the empty text, "0123" for ten digits cut to 4.
  const Case cases[] = {
      {L"", 10, true, false, -3, false, L""},           {L"", 10, true, true, 1, true, L" "},
      {L"", 10, false, false, 1, false, L""},           {L"0123456789", 4, false, false, -1, false, L""},
      {L"0123456789", 4, true, true, 1, true, L"0123"}, {L"0123", 4, true, false, 1, false, L""},
      {L"0123456789", -5, true, false, 1, false, L""},  // no limit
      {L"0123456789", 0, false, false, 1, false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value '" << testing::PrintToString(std::wstring(c.value)) << "' size "
                                    << c.size << (c.repair ? " repair" : ""));
    const FieldVerdict verdict = CheckFieldValue(c.value, c.size, c.mandatory, c.repair);
    EXPECT_EQ(verdict.result, c.result);
    EXPECT_EQ(verdict.store, c.store);
    // The verdict's value is compared only when it is to be stored.
    if (c.store) {
      EXPECT_EQ(verdict.value, c.stored);
    }
  }
}

TEST(TalkValues, TalkerTextsLoseTrailingBlanksOnly) {
  // Space, tab, CR and LF are removed at the end and kept at the start; the ideographic space
  // U+3000 is not counted as a blank.
  EXPECT_EQ(kv::talk::TrimTrailingBlanks(L"  Kim \t\r\n"), L"  Kim");
  EXPECT_EQ(kv::talk::TrimTrailingBlanks(L" \r\n"), L"");
  EXPECT_EQ(kv::talk::TrimTrailingBlanks(L"a b"), L"a b");
  EXPECT_EQ(kv::talk::TrimTrailingBlanks(L"a\x3000"), L"a\x3000");  // only the four blanks
}

TEST(TalkValues, DeclarationFlagsAndNumbers) {
  struct Flag {
    const wchar_t* text;
    bool yes;
  };
  // "yes", "true" and "y" count in any letter case, but the whole text must match: a trailing
  // blank, a shortened "tru" or a "1" reads as no, and so does null.
  const Flag flags[] = {{L"YES", true},   {L"True", true},  {L"y", true},   {L"Y", true},
                        {L"N", false},    {L"no", false},   {L"1", false},  {L"", false},
                        {nullptr, false}, {L"yes ", false}, {L"tru", false}};
  for (const Flag& f : flags) {
    EXPECT_EQ(kv::talk::IsYes(f.text), f.yes)
        << (f.text ? testing::PrintToString(std::wstring(f.text)) : "null");
  }
  struct Number {
    const wchar_t* text;
    int value;
  };
  // Leading blanks and a sign are accepted, and reading stops at the first character that is no
  // digit, so " 12x" gives 12. Values beyond the int range stop at its ends instead of wrapping
  // round.
  const Number numbers[] = {{L"1999", 1999},
                            {nullptr, 0},
                            {L"", 0},
                            {L"abc", 0},
                            {L" 12x", 12},
                            {L"-3", -3},
                            {L"+7", 7},
                            {L"99999999999", INT_MAX},
                            {L"-99999999999", INT_MIN},
                            {L"2147483647", INT_MAX},
                            {L"-2147483648", INT_MIN}};
  for (const Number& n : numbers) {
    EXPECT_EQ(kv::talk::ReadDecimal(n.text), n.value)
        << (n.text ? testing::PrintToString(std::wstring(n.text)) : "null");
  }
}

}  // namespace
