/*
 * Pins the exact text of the cache keys for whole pages and slices, of their prefixes, and the
 * reading of a slice key back into numbers.
 */
#include "book/engine/DiskCacheKeys.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DiskCacheKeysTest, KeysAndPrefixes) {
  const double letter[4] = {0, 0, 612, 792};
  const double odd[4] = {-10.5, 0.0004, 1e20, 300.1236};
  EXPECT_EQ(DiskCacheKeys::WholePage(7, 96, 0, letter, 0), "P-24-7-9600-0-0.000-0.000-612.000-792.000-0");
  // The resolution field holds hundredths with the rest cut off: 72.009 gives 7200, not 7201.
  EXPECT_EQ(DiskCacheKeys::WholePage(1, 72.009f, 270, odd, 12),
            "P-24-1-7200-270--10.500-0.000-1000000000000.000-300.124-12");
  EXPECT_EQ(DiskCacheKeys::Slice(5, 150, 90, 0, 256, 512, 512, 2), "B-24-5-15000-90-0-256-512-512-2");
  EXPECT_EQ(DiskCacheKeys::WholePagePrefix(5), "P-24-5-");
  EXPECT_EQ(DiskCacheKeys::SlicePrefix(50), "B-24-50-");
  // A value too large for int saturates, and NaN becomes 0.
  EXPECT_EQ(DiskCacheKeys::ResolutionField(1e300), 2147483647);
  EXPECT_EQ(DiskCacheKeys::ResolutionField(std::nan("")), 0);
}

TEST(DiskCacheKeysTest, ParseSliceReadsTheResolutionAndEdges) {
  int r, l, t, rt, b;
  ASSERT_TRUE(DiskCacheKeys::ParseSlice("B-24-5-15000-90-1-256-512-600-2", &r, &l, &t, &rt, &b));
  EXPECT_EQ(r, 15000);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(t, 256);
  EXPECT_EQ(rt, 512);
  EXPECT_EQ(b, 600);
  // Missing fields, a letter as resolution, a doubled dash, no text.
  for (const char* bad : {"B-24-5-15000-90-1-256-512", "B-24-5-x-90-1-2-3-4-0", "B-24-5-1-90-1--3-4-0", ""})
    EXPECT_FALSE(DiskCacheKeys::ParseSlice(bad, &r, &l, &t, &rt, &b)) << bad;
}
