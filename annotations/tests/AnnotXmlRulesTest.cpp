// The attribute texts of the "Annotation" element, with hostile numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

#include "annotations/AnnotXmlRules.h"

using namespace kv::annot;

// Checks the text forms of an annotation's box, colours and times, and the helpers that tame odd
// doubles, by writing known values and reading good and malformed texts. Each test stands alone,
// and the larger ones walk a table of texts with their expected results. A refused box is reported
// as false, while colours and times still give a value by falling back or clamping.
TEST(AnnotXmlRulesTest, BoxText) {
  const double box[4] = {10, 20.5, 100.1234, -3.0004};
  // Three decimals are written, rounded: 100.1234 becomes 100.123 and -3.0004 becomes -3.000.
  EXPECT_EQ(BBoxAttribute(box), L"10.000,20.500,100.123,-3.000");
  double read[4] = {1, 2, 3, 4};
  ASSERT_TRUE(ParseBBoxAttribute(L"10.000,20.500,100.123,-3.000", read));
  // Kept with single precision, as the element has always been read.
  EXPECT_EQ(read[2], (double)100.123f);
  // 20.5 is exact in single precision, so it needs no cast to compare equal.
  EXPECT_EQ(read[1], 20.5);

  struct {
    const wchar_t* text;
    bool ok;
  } cases[] = {
      {L"1,2,3,4", true},
      {L" 1, 2,\t3,4trailing", true},
      {L"1e2,-2.5e-1,.5,4.", true},
      {L"1 ,2,3,4", false},
      {L"1,2,3", false},
      {L"", false},
      {L"a,b,c,d", false},
      {L"nan,0,0,0", false},
      {L"0,inf,0,0", false},
      {L"0,0,-INF,0", false},
      {L"1e39,0,0,0", false},  // beyond a float
      {L"1e999999999999,0,0,0", false},
      {L"1e-999999,0,0,0", true},
  };
  for (auto& c : cases) {
    // The sevens show that a refused text leaves all four numbers untouched, even when the bad one
    // comes third, as in "0,0,-INF,0".
    double b[4] = {7, 7, 7, 7};
    EXPECT_EQ(ParseBBoxAttribute(c.text, b), c.ok);
    if (!c.ok) {
      for (double v : b) EXPECT_EQ(v, 7);
    }
  }
  EXPECT_FALSE(ParseBBoxAttribute(nullptr, read));
  // A megabyte of digits reads as the number it is, at once.
  std::wstring longNumber = L"0." + std::wstring(1 << 20, L'0') + L"5,1,2,3";
  double b[4];
  ASSERT_TRUE(ParseBBoxAttribute(longNumber.c_str(), b));
  // The lone 5 lies over a million places after the point, so the value underflows to 0 and is
  // still accepted.
  EXPECT_EQ(b[0], 0);
  std::wstring bigNumber = L"1" + std::wstring(1 << 20, L'0') + L",1,2,3";
  EXPECT_FALSE(ParseBBoxAttribute(bigNumber.c_str(), b));
  // Leading zeros add length but no magnitude, so unlike bigNumber this one is accepted.
  std::wstring zeros = std::wstring(1 << 20, L'0') + L"12.5,1,2,3";
  ASSERT_TRUE(ParseBBoxAttribute(zeros.c_str(), b));
  EXPECT_EQ(b[0], 12.5);
  // Boxes beyond a float, NaN and infinities write as texts that read back as no box.
  const double wild[4] = {1e300, std::numeric_limits<double>::quiet_NaN(), 0, 0};
  EXPECT_FALSE(ParseBBoxAttribute(BBoxAttribute(wild).c_str(), b));
}

TEST(AnnotXmlRulesTest, Colours) {
  // Red is the lowest byte: 0x11, 0x22, 0x33 give 17, 34, 51.
  EXPECT_EQ(ColorAttribute(0x00332211), L"17,34,51");
  EXPECT_EQ(ColorAttribute(-1), L"255,255,255");
  // For a fill, -1 means none and has its own text, whereas a plain colour of -1 is written as
  // white.
  EXPECT_EQ(FillColorAttribute(-1), L"-1,-1,-1");
  EXPECT_EQ(FillColorAttribute(0x0000FF), L"255,0,0");
  struct {
    const wchar_t* text;
    // The same text can differ here: a colour keeps the low byte of each number (256 gives 0, -1
    // gives 255), a fill with a number out of range becomes -1.
    int32_t color, fill;
  } cases[] = {
      {L"255,0,0", 0x0000FF, 0x0000FF},
      {L"17,34,51", 0x332211, 0x332211},
      {L"256,0,0", 0, -1},
      {L"-1,-1,-1", 0xFFFFFF, -1},
      {L"1,2", 0x123456, -1},
      {L"", 0x123456, -1},
      {L"x", 0x123456, -1},
      {L"99999999999999999999,0,0", 0xFF, -1},
      {L" 1, 2, 3", 0x030201, 0x030201},
  };
  for (auto& c : cases) {
    EXPECT_EQ(ColorFromAttribute(c.text, 0x123456), c.color) << (int)wcslen(c.text);
    EXPECT_EQ(FillColorFromAttribute(c.text), c.fill);
  }
  EXPECT_EQ(ColorFromAttribute(nullptr, 5), 5);
  EXPECT_EQ(FillColorFromAttribute(nullptr), -1);
}

// Times are written whole and read as signed 64-bit numbers.
TEST(AnnotXmlRulesTest, Times) {
  EXPECT_EQ(TimeAttribute(1709275500), L"1709275500");
  // Larger than a signed 32-bit number can hold (2147483647).
  EXPECT_EQ(TimeAttribute(4102444800LL), L"4102444800");
  EXPECT_EQ(TimeAttribute(-1), L"-1");
  struct {
    const wchar_t* text;
    int64_t value;
  } cases[] = {
      {L"1709275500", 1709275500},
      {L"4102444800", 4102444800LL},
      {L"-86400", -86400},
      {L" +12x", 12},
      {L"", 0},
      {L"abc", 0},
      {L"99999999999999999999999", LLONG_MAX},
      {L"-99999999999999999999999", LLONG_MIN},
      {L"-9223372036854775808", LLONG_MIN},
      {L"9223372036854775807", LLONG_MAX},
  };
  // Reading stops at the first character that is no digit, and numbers too large clamp to the
  // 64-bit limits.
  for (auto& c : cases) EXPECT_EQ(ParseTimeAttribute(c.text), c.value);
  EXPECT_EQ(ParseTimeAttribute(nullptr), 0);
}

TEST(AnnotXmlRulesTest, Numbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(WholeNumber(12.9), 12);
  EXPECT_EQ(WholeNumber(-12.9), -12);
  EXPECT_EQ(WholeNumber(nan), 0);
  // Converting an out-of-range double straight to int is undefined in C++, so the limits are
  // expected instead.
  EXPECT_EQ(WholeNumber(inf), INT_MAX);
  EXPECT_EQ(WholeNumber(-1e300), INT_MIN);
  EXPECT_EQ(FiniteOrZero(nan), 0);
  // Infinity becomes 0 here, not a limit as with WholeNumber.
  EXPECT_EQ(FiniteOrZero(-inf), 0);
  EXPECT_EQ(FiniteOrZero(2.5), 2.5);
}
