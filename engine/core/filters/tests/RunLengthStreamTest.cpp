/*
 * Feeds run-length data to RunLengthStream and compares what comes out with the expected bytes. A
 * table of short inputs covers normal runs and cut-off data, and a separate test covers the
 * longest literal run.
 */
#include <gtest/gtest.h>

#include "engine/core/filters/RunLengthStream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
struct RunCase {
  Bytes input;
  Bytes expected;
};

class RunLengthStreamCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunLengthStreamCases, Decodes) {
  const RunCase& c = GetParam();
  RunLengthStream stream(makeMemStream(c.input));
  EXPECT_EQ(readAll(&stream, 0), c.expected);
  // Reads the same stream a second time and expects the full output again, so readAll has to start
  // from the beginning.
  EXPECT_EQ(readAll(&stream, 2), c.expected);
}

// A length byte n below 128 copies the next n + 1 bytes; one above 128 repeats the next byte 257 -
// n times, so 0xFE gives 3 copies and 0x81 gives 128.
INSTANTIATE_TEST_SUITE_P(
    Table, RunLengthStreamCases,
    ::testing::Values(RunCase{{2, 'a', 'b', 'c', 0xFE, 'x', 0x80}, {'a', 'b', 'c', 'x', 'x', 'x'}},
                      RunCase{{0, 'a'}, {'a'}},                        // no end byte
                      RunCase{{0, 'a', 0x80, 0, 'b'}, {'a'}},          // 128 ends the data
                      RunCase{{3, 'a', 'b'}, {'a', 'b', 0xFF, 0xFF}},  // literal cut short
                      RunCase{{0xFD}, {0xFF, 0xFF, 0xFF, 0xFF}},       // repeat byte missing
                      RunCase{{0x81, 'z'}, Bytes(128, 'z')},           // longest repeat
                      RunCase{{}, {}}));

TEST(RunLengthStream, LongestLiteralRun) {
  Bytes input{127};
  Bytes expected;
  for (int i = 0; i < 128; ++i) {
    input.push_back((unsigned char)i);
    expected.push_back((unsigned char)i);
  }
  input.push_back(128);
  RunLengthStream stream(makeMemStream(input));
  EXPECT_EQ(readAll(&stream, 50), expected);
}
}  // namespace
