/*
 * Decodes hex text held in memory and checks both the bytes and the complaints about characters
 * that are not hex digits. The table test reads every row twice from one stream, so its error
 * total is double the row's figure. Two further tests fix the wording of the message and how
 * peeking and reading share one position.
 */
#include <gtest/gtest.h>

#include "engine/core/filters/ASCIIHexStream.h"
#include "engine/core/base/ByteString.h"
#include "tests/support/StreamTestUtil.h"

namespace {
struct HexCase {
  const char* input;
  Bytes expected;
  // Reports expected from a single pass over the input.
  int illegalReports;
};

class ASCIIHexStreamCases : public ::testing::TestWithParam<HexCase> {};

TEST_P(ASCIIHexStreamCases, Decodes) {
  const HexCase& c = GetParam();
  ErrorCapture errors;
  ASCIIHexStream stream(makeMemStream(toBytes(c.input)));
  EXPECT_EQ(readAll(&stream, 0), c.expected);
  EXPECT_EQ(readAll(&stream, 7), c.expected);
  EXPECT_EQ(errors.count("Illegal character"), 2 * c.illegalReports);
}

// Without '>' the last byte comes out as 0: "4142" gives 41 42 00, and in "41 42 4" the lone 4 is
// lost, whereas "4>" gives 40. An illegal digit counts as 0 and still fills its place in the pair.
INSTANTIATE_TEST_SUITE_P(
    Table, ASCIIHexStreamCases,
    ::testing::Values(HexCase{"4>", {0x40}, 0},                   // odd digit count
                      HexCase{"41 42 4", {0x41, 0x42, 0x00}, 0},  // data ends inside a pair
                      HexCase{"4 1>", {0x41}, 0},                 //
                      HexCase{"4142", {0x41, 0x42, 0x00}, 0},     // no end marker
                      HexCase{"aBcD\tEf\n0\r1\v2\f3>", {0xab, 0xcd, 0xef, 0x01, 0x23}, 0},
                      HexCase{"4g41>", {0x40, 0x41}, 1},  // illegal low digit
                      HexCase{"x141>", {0x01, 0x41}, 1},  // illegal high digit
                      HexCase{">4142", {}, 0}));

TEST(ASCIIHexStream, IllegalCharacterMessage) {
  ErrorCapture errors;
  ASCIIHexStream stream(makeMemStream(toBytes("4g>")));
  readAll(&stream, 0);
  ASSERT_EQ(errors.all().size(), 1u);
  // 67 is the character code of 'g' in hex.
  EXPECT_EQ(errors.all()[0].text, "Illegal character <67> in ASCIIHex stream");
  EXPECT_EQ(errors.all()[0].category, 1);
}

TEST(ASCIIHexStream, PeekDoesNotConsume) {
  ASCIIHexStream stream(makeMemStream(toBytes("4142>")));
  stream.reset();
  EXPECT_EQ(stream.peekChar(), 0x41);
  EXPECT_EQ(stream.peekChar(), 0x41);
  EXPECT_EQ(stream.readChar(), 0x41);
  EXPECT_EQ(stream.readChar(), 0x42);
  EXPECT_EQ(stream.readChar(), -1);
  EXPECT_FALSE(stream.isBinaryData(true));
}
}  // namespace
