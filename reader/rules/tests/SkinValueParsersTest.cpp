/*
 * Checks how the text values of a skin become positions, rectangles, control and command ids,
 * colours and section names. The parsers differ in how they treat bad input, and the tests hold
 * them to it: a position keeps what it could read, a button or colour is refused as a whole, and
 * an unknown name becomes 0. Numbers out of range also differ, being clamped in a position and
 * refused in a button.
 */
#include "reader/rules/SkinValueParsers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(SkinPosition, AScanKeepsWhatItReadAndTheDefaultsForTheRest) {
  struct Case {
    const wchar_t* text;
    wchar_t horizontal, vertical;
    int x, y, fields;
  };
  // The text is read in the order horizontal, vertical, x, y and stops at the first mismatch;
  // fields counts what was read. Unread ones stay at R, T, 4 and 4. In "LB,10 ,3" the 10 is
  // stored, the blank then stands where a comma must, and y remains 4 with three fields.
  const Case cases[] = {
      {L"LB,10,-3", L'L', L'B', 10, -3, 4},
      {L"CM, 7, 8", L'C', L'M', 7, 8, 4},   // "%d" skips blanks before a number
      {L"LB,10 ,3", L'L', L'B', 10, 4, 3},  // but ',' must follow the number at once
      {L"LB,x,3", L'L', L'B', 4, 4, 2},
      {L"LB", L'L', L'B', 4, 4, 2},
      {L"L", L'L', L'T', 4, 4, 1},
      {L"", L'R', L'T', 4, 4, 0},
      {L" B,1,2", L' ', L'B', 1, 2, 4},  // "%c" takes a blank as it is
      {L"LB,99999999999,-99999999999", L'L', L'B', INT_MAX, INT_MIN, 4},
      {L"RT,4,4trailing", L'R', L'T', 4, 4, 4},
  };
  for (const Case& c : cases) {
    const kv::reader::SkinPosition p = kv::reader::ParseSkinPosition(c.text);
    EXPECT_EQ(p.horizontal, c.horizontal) << c.text;
    EXPECT_EQ(p.vertical, c.vertical) << c.text;
    EXPECT_EQ(p.x, c.x) << c.text;
    EXPECT_EQ(p.y, c.y) << c.text;
    EXPECT_EQ(p.fields, c.fields) << c.text;
  }
}

TEST(SkinButtonSpec, FiveFieldsSeparatedByCommaAndBlankMakeARectangle) {
  // The last two numbers are width and height, not edges: right is 10 + 30 = 40 and bottom 20 + 40
  // = 60.
  auto spec = kv::reader::ParseSkinButtonSpec(L"CANCEL, 10, 20, 30, 40");
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->name, L"CANCEL");
  EXPECT_EQ(spec->rect.left, 10);
  EXPECT_EQ(spec->rect.top, 20);
  EXPECT_EQ(spec->rect.right, 40);
  EXPECT_EQ(spec->rect.bottom, 60);
  spec = kv::reader::ParseSkinButtonSpec(L"1124, -5, 0, 0, 7");
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->rect.left, -5);
  // A width of 0 is allowed and makes left and right equal.
  EXPECT_EQ(spec->rect.right, -5);
  EXPECT_EQ(spec->rect.bottom, 7);
  spec = kv::reader::ParseSkinButtonSpec(L"TITLE, 2147483640, 0, 7, 0");  // the right edge just fits
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->rect.right, INT_MAX);
}

TEST(SkinButtonSpec, AnythingElseMakesNoButton) {
  // The whole text must fit, so leftover characters or a sixth field refuse it. The edges are sums
  // and need a range check of their own: 2147483647 + 1 is too large although each number fits an
  // int.
  for (const wchar_t* text : {
           L"CANCEL,10,20,30,40",          // commas without the blank
           L"CANCEL, 10, 20, 30",          // four fields
           L"CANCEL, 10, 20, 30, 40, 50",  // six
           L", 10, 20, 30, 40",            // no name
           L"CANCEL, 10, x, 30, 40",
           L"CANCEL, 10, 20, 30, 40px",
           L"CANCEL, 10, 20, 30, ",
           L"CANCEL, 10, 20, -1, 40",                // a negative size
           L"CANCEL, 2147483647, 0, 1, 0",           // the right edge beyond the int range
           L"CANCEL, 0, 2147483000, 0, 2147483000",  // the bottom edge too
           L"CANCEL, 99999999999, 0, 1, 1",          // a number beyond the range
           L"CANCEL, -99999999999, 0, 1, 1",
           L"",
       })
    EXPECT_FALSE(kv::reader::ParseSkinButtonSpec(text)) << '"' << text << '"';
}

TEST(ProgressControlId, NamesAndNumbersGiveTheWindowsControls) {
  struct Case {
    const wchar_t* name;
    int id;
  };
  // Known names are tried without regard to case, then a leading number is read as in " 12abc".
  // Anything else gives 0, including a known name with more letters after it.
  const Case cases[] = {{L"TITLE", 1011}, {L"message", 1124},  {L"Cancel", 2},
                        {L"CLOSE", 2},    {L"PROGRESS", 1122}, {L"57600", 57600},
                        {L" 12abc", 12},  {L"CANCELX", 0},     {L"", 0},
                        {L"-3", -3},      {L"x12", 0}};
  for (const Case& c : cases) EXPECT_EQ(kv::reader::ProgressControlIdFromName(c.name), c.id) << c.name;
}

TEST(SkinColor, ExactlyThreeNumbersMakeAColour) {
  EXPECT_EQ(kv::reader::ParseSkinColor(L"255,0,0"), 0x0000FFu);
  // Red sits in the lowest byte and blue in the third, so 1, 2, 3 becomes 0x030201.
  EXPECT_EQ(kv::reader::ParseSkinColor(L"1, 2, 3"), 0x030201u);
  EXPECT_EQ(kv::reader::ParseSkinColor(L"0,255,0 trailing"), 0x00FF00u);
  // 256 keeps 0, while -1 and 511 both keep 255, which leaves red empty and the other two full.
  EXPECT_EQ(kv::reader::ParseSkinColor(L"256,-1,511"), 0xFFFF00u);  // each keeps its low byte
  for (const wchar_t* text : {L"", L"1,2", L"1,2,", L"1 ,2,3", L"a,b,c", L"1;2;3"})
    EXPECT_FALSE(kv::reader::ParseSkinColor(text)) << '"' << text << '"';
}

TEST(SkinSections, NumberedSectionsAreNamedWithTwoDigitsAndLoopAtMost999) {
  // Two digits are a minimum width, so 100 is written in full.
  EXPECT_EQ(kv::reader::SkinSectionName(L"Button", 1), L"Button-01");
  EXPECT_EQ(kv::reader::SkinSectionName(L"PopupButton", 100), L"PopupButton-100");
  // Counts are held between 0 and 999, so a huge number in a skin cannot cause an endless loop
  // over sections.
  EXPECT_EQ(kv::reader::SkinSectionLimit(2147483647), 999);
  EXPECT_EQ(kv::reader::SkinSectionLimit(-5), 0);
  EXPECT_EQ(kv::reader::SkinSectionLimit(12), 12);
}

TEST(SkinValueParsers, SkinCommandNames) {
  // Names are matched in any case and plain numbers pass through as ids; 0 stands for no command.
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"goto_next"), 32772);
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"ZOOM_IN"), 32786);
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"Restore"), 32854);
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"32775"), 32775);
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L"NEXTPAGE"), 0);
  EXPECT_EQ(kv::reader::SkinCommandIdFromName(L""), 0);
}

}  // namespace
