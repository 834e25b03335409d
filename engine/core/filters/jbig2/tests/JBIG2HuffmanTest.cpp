/*
 * Checks the Huffman tables, the reader that decodes with them and the fax run and mode codes.
 * Codes are turned into strings of 0 and 1 so that prefix relations become string comparisons. The
 * round trip writes values with the test encoder and reads them back through a stream, which ties
 * table contents, writer and reader together. Prefix assignment is checked separately on a small
 * hand-made table.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/filters/jbig2/JBIG2HuffReader.h"
#include "engine/core/filters/jbig2/JBIG2MMRCodes.h"
#include "engine/core/filters/jbig2/tests/JBIG2TestEncoder.h"
#include "engine/core/stream/Stream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
// Writes the low length bits of prefix, highest first: prefix 6 with length 3 gives 110. Leading
// zeros are kept, as they are part of the code.
std::string code(unsigned prefix, unsigned length) {
  std::string s;
  for (int i = (int)length - 1; i >= 0; --i) s += (prefix >> i) & 1 ? '1' : '0';
  return s;
}

// Every standard table is a complete prefix code: its Kraft sum is exactly 1 and no code is a
// prefix of another. A mistyped length in a table breaks one or the other.
TEST(JBIG2HuffTables, StandardTablesAreCompletePrefixCodes) {
  for (int n = 1; n <= 15; ++n) {
    const JBIG2HuffLine* table = jbig2StandardTable(n);
    double kraft = 0;
    std::vector<std::string> codes;
    for (const JBIG2HuffLine* line = table; line->rangeLength != jbig2HuffEOT; ++line) {
      // A code of n bits takes up 1/2^n of the code space: lengths 1, 2, 3 and 3 add up to 0.5 +
      // 0.25 + 0.125 + 0.125 = 1.
      kraft += 1.0 / (double)(1ULL << line->prefixLength);
      codes.push_back(code(line->prefix, line->prefixLength));
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "table B." << n;
    for (size_t i = 0; i < codes.size(); ++i)
      for (size_t j = 0; j < codes.size(); ++j)
        if (i != j) {
          // rfind with position 0 can match only at the start, so a result of 0 would mean that
          // code i begins code j.
          EXPECT_NE(codes[j].rfind(codes[i], 0), 0u) << "B." << n << " " << codes[i];
        }
  }
}

TEST(JBIG2HuffTables, ValuesRoundTripAcrossRangeEdges) {
  for (int n = 1; n <= 15; ++n) {
    const JBIG2HuffLine* table = jbig2StandardTable(n);
    std::vector<int> values;
    bool hasOob = false;
    for (const JBIG2HuffLine* line = table; line->rangeLength != jbig2HuffEOT; ++line) {
      if (line->rangeLength == jbig2HuffOOB) {
        hasOob = true;
      } else if (line->rangeLength == jbig2HuffLow) {
        // A low line runs downwards from its value, so the second sample lies below it.
        values.push_back(line->value);
        values.push_back(line->value - 100000);
      } else if (line->rangeLength >= 32) {
        values.push_back(line->value);
        values.push_back(line->value + 123456);
      } else {
        values.push_back(line->value);
        // The last value of the range: a line starting at 16 with 4 range bits ends at 31.
        values.push_back(line->value + (int)(1u << line->rangeLength) - 1);
      }
    }
    HuffWriter writer;
    for (int v : values) {
      writer.value(table, v);
      // An out-of-band code after each value shows that the value's extra bits were consumed
      // exactly; one bit too many or too few would upset this read.
      if (hasOob) writer.oob(table);
    }
    JBBytes data = writer.finish();
    Stream* stream = makeMemStream(Bytes(data.begin(), data.end()));
    stream->reset();
    JBIG2HuffReader reader;
    reader.attachStream(stream);
    for (int v : values) {
      int got = 0;
      ASSERT_TRUE(reader.decodeValue(&got, table)) << "B." << n;
      EXPECT_EQ(got, v) << "B." << n;
      if (hasOob) {
        EXPECT_FALSE(reader.decodeValue(&got, table));
      }
    }
    // The reader must have taken the whole output, including the last, partly filled byte.
    EXPECT_EQ(reader.byteCount(), data.size());
    delete stream;
  }
}

TEST(JBIG2HuffReader, AssignPrefixesDropsUnusedLinesAndIsCanonical) {
  // The fields are value, prefix length, range length and prefix. The prefixes start at 0 and are
  // filled in by the call.
  JBIG2HuffLine lines[] = {{0, 3, 0, 0}, {1, 0, 0, 0}, {2, 2, 0, 0},
                           {3, 3, 0, 0}, {4, 1, 0, 0}, {0, 0, jbig2HuffEOT, 0}};
  JBIG2HuffReader::assignPrefixes(lines, 5);
  // Sorted by length, stable: 4 (1 bit), 2 (2 bits), 0 and 3 (3 bits); line 1 dropped.
  EXPECT_EQ(lines[0].value, 4);
  // Each code is the one before plus 1, shifted left when the length grows: 0, then 10, 110 and
  // 111.
  EXPECT_EQ(code(lines[0].prefix, 1), "0");
  EXPECT_EQ(lines[1].value, 2);
  EXPECT_EQ(code(lines[1].prefix, 2), "10");
  EXPECT_EQ(lines[2].value, 0);
  EXPECT_EQ(code(lines[2].prefix, 3), "110");
  EXPECT_EQ(lines[3].value, 3);
  EXPECT_EQ(code(lines[3].prefix, 3), "111");
  // The end mark moves up behind the four remaining lines, so a scan of the table stops there.
  EXPECT_EQ(lines[4].rangeLength, jbig2HuffEOT);
}

TEST(JBIG2MMRCodes, RunAndModeCodesArePrefixFree) {
  struct Set {
    const JBIG2MMRCode* codes;
    int count;
  } sets[] = {{jbig2WhiteCodes, jbig2WhiteCodeCount},
              {jbig2BlackCodes, jbig2BlackCodeCount},
              {jbig2ModeCodes, jbig2ModeCodeCount}};
  for (const Set& set : sets) {
    std::set<int> values;
    for (int i = 0; i < set.count; ++i) {
      values.insert(set.codes[i].value);
      std::string a = code(set.codes[i].code, set.codes[i].length);
      for (int j = 0; j < set.count; ++j)
        if (i != j) {
          EXPECT_NE(code(set.codes[j].code, set.codes[j].length).rfind(a, 0), 0u) << a;
        }
    }
    // A set drops duplicates, so equal sizes mean no run length or mode is listed twice.
    EXPECT_EQ((int)values.size(), set.count);
  }
  // 64 terminating, 27 make-up and 13 extended make-up codes. A missing entry would pass the
  // prefix check, so the counts are tested too.
  EXPECT_EQ(jbig2WhiteCodeCount, 64 + 27 + 13);
  EXPECT_EQ(jbig2BlackCodeCount, 64 + 27 + 13);
}
}  // namespace
