/*
 * Pins down the placeholder language of ByteString formatting by comparing whole output strings. A
 * placeholder is "{index:type}", with an optional alignment sign, zero, width and precision before
 * the type letters. Most cases go through fmt, which formats into a new ByteString and copies it
 * out by length, so that NUL bytes count in the comparison. The last two tests leave that path:
 * one appends formatted text to a string that is also its own argument, the other calls the digit
 * routines directly on a caller's buffer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/NumberDigits.h"

namespace {
template <typename... Args>
std::string fmt(const char* format, Args... args) {
  // format returns a new string that the caller owns; the unique_ptr frees it once the bytes are
  // copied.
  std::unique_ptr<ByteString> s(ByteString::format(format, args...));
  return std::string(s->data, (size_t)s->length);
}
}  // namespace

TEST(ByteStringFormatTest, Integers) {
  EXPECT_EQ(fmt("{0:d}", 0), "0");
  // Written as a subtraction because 2147483648 does not fit an int: its negation would have a
  // wider type than the int that d reads.
  EXPECT_EQ(fmt("{0:d}", -2147483647 - 1), "-2147483648");
  // The width counts the sign, and the zeros go between sign and digits: "-" and "005" fill the
  // four places.
  EXPECT_EQ(fmt("{0:04d}", -5), "-005");
  EXPECT_EQ(fmt("{0:04d}", 5), "0005");
  EXPECT_EQ(fmt("{0:02x}", 10), "0a");
  // Without u a negative number is a minus and its magnitude in every base; with u its 32 bits are
  // read as unsigned, so -1 gives ffffffff.
  EXPECT_EQ(fmt("{0:x}", -1), "-1");
  EXPECT_EQ(fmt("{0:ux}", -1), "ffffffff");
  EXPECT_EQ(fmt("{0:ud}", -1), "4294967295");
  EXPECT_EQ(fmt("{0:o} {0:b} {0:lx}", 10), "12 1010 a");
  EXPECT_EQ(fmt("{0:b}", -5), "-101");
  EXPECT_EQ(fmt("{0:ulx}", 0xBEEF), "beef");
  EXPECT_EQ(fmt("{0:lld}", -9223372036854775807LL - 1), "-9223372036854775808");
  EXPECT_EQ(fmt("{0:ullx}", -1LL), "ffffffffffffffff");
  EXPECT_EQ(fmt("{0:llb}", -1LL), "-1");
  EXPECT_EQ(fmt("{0:ullb}", -1LL), std::string(64, '1'));
}

TEST(ByteStringFormatTest, WidthsAndAlignment) {
  EXPECT_EQ(fmt("[{0:5d}]", 42), "[   42]");
  EXPECT_EQ(fmt("[{0:-8d}]", 12), "[12      ]");
  // Numbers stand right in their width by default, strings and characters left; a minus before the
  // width turns either round.
  EXPECT_EQ(fmt("[{0:8s}]", "ab"), "[ab      ]");
  EXPECT_EQ(fmt("[{0:-8s}]", "ab"), "[      ab]");
  EXPECT_EQ(fmt("[{0:3c}]", 'x'), "[x  ]");
  EXPECT_EQ(fmt("[{0:-3c}]", 'x'), "[  x]");
  EXPECT_EQ(fmt("[{0:1s}]", "long"), "[long]");  // never cut to the width
  EXPECT_EQ(fmt("[{0:7.2f}]", 3.14159), "[   3.14]");
  EXPECT_EQ(fmt("[{0:07.2f}]", 3.14159), "[   3.14]");  // f pads with spaces only
  // w takes the number of spaces from the argument itself; a negative number gives none.
  EXPECT_EQ(fmt("[{0:w}]", 3), "[   ]");
  EXPECT_EQ(fmt("[{0:w}]", -3), "[]");
}

TEST(ByteStringFormatTest, Reals) {
  EXPECT_EQ(fmt("{0:.2f}", 3.14159), "3.14");
  // g drops trailing zeros, and its precision counts decimals, not significant digits: 100.25 with
  // .4 stays whole below.
  EXPECT_EQ(fmt("{0:.4g}", 2.5), "2.5");
  EXPECT_EQ(fmt("{0:.4g}", 3.0), "3");
  EXPECT_EQ(fmt("{0:.4g}", 0.0), "0");
  EXPECT_EQ(fmt("{0:.2f}", -0.001), "-0.00");
  EXPECT_EQ(fmt("{0:.2f}", 1e-39), "0.00");
  EXPECT_EQ(fmt("{0:f}", 2.6), "3");
  // 12.0625 is exact in binary, so this is a true tie at the third decimal; it goes away from
  // zero.
  EXPECT_EQ(fmt("{0:.3f}", -12.0625), "-12.063");
  EXPECT_EQ(fmt("{0:.4g}", 100.25), "100.25");
  std::string clamped = fmt("{0:.0f}", 1e50);  // clamped to the float range
  // The largest float is about 3.403e38, which has 39 digits before the point.
  EXPECT_EQ(clamped.size(), 39u);
  EXPECT_EQ(clamped.substr(0, 4), "3403");
  EXPECT_EQ(fmt("{0:.0f}", -1e50).substr(0, 5), "-3403");
}

TEST(ByteStringFormatTest, TextsStringsAndBraces) {
  ByteString t("a\0b", 3);
  EXPECT_EQ(fmt("<{0:t}>", &t), std::string("<a\0b>", 5));
  EXPECT_EQ(fmt("{0:s}", (const char*)nullptr), "");
  EXPECT_EQ(fmt("{{0}}"), "{0}");
  EXPECT_EQ(fmt("a}b}}c"), "a}b}c");
  // Braces pair from the left: "{{" gives one brace, "{0:d}" the number, and the last "}}" the
  // closing brace.
  EXPECT_EQ(fmt("{{{0:d}}}", 5), "{5}");
}

TEST(ByteStringFormatTest, ArgumentsAreNumberedInOrderOfFirstUse) {
  EXPECT_EQ(fmt("{0:d} {0:d}", 7), "7 7");
  EXPECT_EQ(fmt("{0:s}={1:d}, again {0:s}", "n", 3), "n=3, again n");
  EXPECT_EQ(fmt("{0:d} {0:x}", 255), "255 ff");  // a reused value read as the new type
  // More than eight arguments move the slots to the heap.
  EXPECT_EQ(fmt("{0:d}{1:d}{2:d}{3:d}{4:d}{5:d}{6:d}{7:d}{8:d}{9:d}{3:d}", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9),
            "01234567893");
}

TEST(ByteStringFormatTest, MalformedPlaceholdersEndTheFormatting) {
  // What stands before the bad placeholder is kept; the placeholder and everything after it are
  // dropped.
  struct {
    const char* format;
    const char* expected;
  } cases[] = {
      {"a{0:q}b", "a"},   // unknown type
      {"a{1:d}b", "a"},   // first placeholder with index 1
      {"a{x}b", "a"},     // no index
      {"a{0d}b", "a"},    // no colon
      {"a{0:d b", "a"},   // no closing brace
      {"a{0:dd}b", "a"},  // text after the type
      {"a{", "a"},        // format ends inside
      {"a{0:", "a"},
  };
  for (auto& c : cases) EXPECT_EQ(fmt(c.format, 1), c.expected) << c.format;
  // After index 0 the next new index must be 1, so {2:d} ends the output although a third argument
  // was passed.
  EXPECT_EQ(fmt("{0:d}-{2:d}-", 1, 2, 3), "1-");
}

TEST(ByteStringFormatTest, SelfAsStringArgument) {
  ByteString s("abcdefg");
  // The argument is the string being appended to, and its buffer must grow on the way. It has to
  // print as the seven bytes it held before the call, followed by 13 spaces up to the width of 20.
  s.appendFormat("{0:20t}|", &s);
  EXPECT_EQ(std::string(s.data, (size_t)s.length), "abcdefgabcdefg             |");
}

TEST(NumberDigitsTest, ZeroPaddingStaysInsideTheBuffer) {
  // 65 characters hold the longest result, a minus and 64 binary digits. INT64_MIN in base 2 fills
  // them exactly, and a width of 1000 is cut to them, sign included.
  char buf[65];
  char* start;
  int count;
  formatIntDigits(buf, 65, -1, true, 1000, 10, &start, &count);
  EXPECT_EQ(count, 65);
  EXPECT_EQ(start, buf);
  EXPECT_EQ(std::string(start, 3), "-00");
  formatUIntDigits(buf, 7, true, 1000, 10, &start, &count);
  EXPECT_EQ(count, 65);
  formatIntDigits(buf, 65, INT64_MIN, false, 0, 2, &start, &count);
  EXPECT_EQ(count, 65);
  EXPECT_EQ(std::string(start, 2), "-1");
  formatDoubleDigits(100, false, 1.5, buf, &start, &count);
  EXPECT_LE(count, 64);
  EXPECT_GE(start, buf);
}
