/*
 * Checks the functions that read the numbers in the head of a sorted PDF. For a complete head the
 * header size is the offset of "xref"; 0 means a head that is incomplete or has unusable values,
 * and -1 a missing marker or too few bytes.
 */
#include "engine/core/base/SortedHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int headerSize(const std::string& s) { return GetSortedHeaderSize(s.data(), (int)s.size()); }
int lastPart(const std::string& s) { return GetSortedLastPartLength(s.data(), (int)s.size()); }

const std::string good = "%PDF-1.4\n%x /Sorted 2 /N 3 /L0 120 /LN 5000 \nxref\n0 1\n";

TEST(SortedHeaderTest, FindsTheSectionAfterACompleteHead) {
  EXPECT_EQ(headerSize(good), (int)good.find("xref"));
  EXPECT_EQ(lastPart(good), 5000);
  EXPECT_EQ(GetSortedFirstPartLength(good.data(), (int)good.size()), 120);
  const std::string noFirst = "%PDF-1.4\n%x /Sorted 2 /N 3 /LN 5000 \nxref\n0 1\n";
  EXPECT_EQ(GetSortedFirstPartLength(noFirst.data(), (int)noFirst.size()), -1);
}

TEST(SortedHeaderTest, IncompleteOrInvalidHeadsAnswerZero) {
  for (const char* from : {"/Sorted 2", "/N 3", "/L0 120", "/LN 5000"}) {
    std::string s = good;
    size_t at = s.find(from);
    // Only the first two characters of the key are overwritten, so the length and the other
    // entries stay intact.
    s.replace(at, 2, "XX");
    EXPECT_EQ(headerSize(s), 0) << from;
  }
  std::string low = good;
  low.replace(low.find("/Sorted 2"), 9, "/Sorted 1");
  EXPECT_EQ(headerSize(low), 0);
  std::string zero = good;
  zero.replace(zero.find("/N 3"), 4, "/N 0");
  EXPECT_EQ(headerSize(zero), 0);
  std::string noXref = good.substr(0, good.find("xref"));
  EXPECT_EQ(headerSize(noXref), 0);
}

TEST(SortedHeaderTest, NoPdfMarkerOrTooFewBytesAnswerMinusOne) {
  EXPECT_EQ(headerSize("%PS-1.4 /Sorted 2 /N 3 /L0 1 /LN 2 xref"), -1);
  EXPECT_EQ(headerSize("%PDF-1.4"), -1);
  EXPECT_EQ(lastPart("%PDF-1.4 nothing here at all"), -1);
  // The value must start within count - 14 bytes.
  std::string late = std::string(20, ' ') + "/LN 77";
  // The value starts at index 24 of 26 bytes, beyond 26 - 14 = 12. With 14 more bytes the limit
  // becomes 26 and the value is found.
  EXPECT_EQ(lastPart(late), -1);
  EXPECT_EQ(lastPart(late + std::string(14, ' ')), 77);
}

}  // namespace
