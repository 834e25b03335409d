/*
 * Decodes short ASCII85 texts held in memory and compares the bytes with a table. Each row is read
 * twice from one stream object, so starting over after the end of data is covered as well. A
 * separate test pins the stream's kind and that it reports itself as text.
 */
#include <gtest/gtest.h>

#include "engine/core/filters/ASCII85Stream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
struct A85Case {
  // A std::string, since one row holds a NUL: it passes its length, 16, or the text would stop
  // after the 9.
  std::string input;
  Bytes expected;
};

class ASCII85StreamCases : public ::testing::TestWithParam<A85Case> {};

TEST_P(ASCII85StreamCases, Decodes) {
  const A85Case& c = GetParam();
  ASCII85Stream stream(makeMemStream(toBytes(c.input)));
  EXPECT_EQ(readAll(&stream, 0), c.expected);
  // Reads of 3 end inside a four-byte group.
  EXPECT_EQ(readAll(&stream, 3), c.expected);
}

// "9jqo^" is the encoding of "Man ".
INSTANTIATE_TEST_SUITE_P(
    Table, ASCII85StreamCases,
    ::testing::Values(A85Case{"z", {0, 0, 0, 0}}, A85Case{"z~>", {0, 0, 0, 0}},
                      A85Case{"9jqo^~>", {'M', 'a', 'n', ' '}}, A85Case{"9j~>", {'M'}},  // short final group
                      A85Case{"9j", {'M'}},  // same group, data just ends
                      A85Case{"9jqo~>", {'M', 'a', 'n'}},
                      A85Case{std::string("9\0j\tq\no\f^\r z \x20~>", 16), {'M', 'a', 'n', ' ', 0, 0, 0, 0}},
                      A85Case{"9jqo^z9j~>", {'M', 'a', 'n', ' ', 0, 0, 0, 0, 'M'}}, A85Case{"~>9jqo^", {}},
                      A85Case{"9~>", {}}));

TEST(ASCII85Stream, IsTextData) {
  ASCII85Stream stream(makeMemStream(toBytes("z")));
  EXPECT_FALSE(stream.isBinaryData(true));
  EXPECT_EQ(stream.getStreamKind(), 2);
}
}  // namespace
