/*
 * Checks that a failed render's key is held only while both numbers given to Sync stay the same,
 * and that the store of keys stays bounded.
 */
#include "book/render/RenderFailures.h"

#include <gtest/gtest.h>

#include "book/render/RenderKeys.h"

namespace {

TEST(RenderFailures, RememberedUntilZoomOrRevisionChange) {
  RenderFailures f;
  f.Sync(9600, 0);
  std::wstring key = PageImageKey(4, 0, 9600, false);
  f.Note(key);
  f.Sync(9600, 0);
  EXPECT_TRUE(f.Has(key));
  EXPECT_FALSE(f.Has(PageImageKey(40, 0, 9600, false)));
  f.Sync(12000, 0);
  EXPECT_FALSE(f.Has(key));
  f.Note(key);
  f.Sync(12000, 1);
  EXPECT_FALSE(f.Has(key));
  f.Note(key);
  f.Clear();
  EXPECT_FALSE(f.Has(key));
}

TEST(RenderFailures, BoundedMemory) {
  RenderFailures f;
  // Each i makes a different rectangle, so three times kMaxKeys distinct keys go in.
  for (int i = 0; i < 3 * (int)RenderFailures::kMaxKeys; ++i)
    f.Note(PageSliceKey(1, 0, 9600, 0, RenderRect{i, 0, i + 1, 1}, false));
  EXPECT_LE(f.Count(), RenderFailures::kMaxKeys);
}

}  // namespace
