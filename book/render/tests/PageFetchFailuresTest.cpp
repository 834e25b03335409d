#include "book/render/PageFetchFailures.h"

#include <gtest/gtest.h>

#include "book/render/RenderFailures.h"
#include "book/render/RenderKeys.h"

namespace {

// A failed page keeps its text until a render succeeds, and is retried once per pause, also
// across the tick's wrap.
TEST(PageFetchFailures, RetriedOncePerPauseUntilForgotten) {
  const unsigned pause = PageFetchFailures::kRetryPauseMs;
  for (unsigned start : {1000u, 0xFFFFFFFFu - pause / 2}) {
    PageFetchFailures f;
    std::wstring text;
    EXPECT_FALSE(f.Find(7, &text));
    EXPECT_FALSE(f.TakeRetry(7, start + 10 * pause));
    f.Note(7, L"HTTP Error(500): Failed to read block", start);
    ASSERT_TRUE(f.Find(7, &text));
    EXPECT_EQ(text, L"HTTP Error(500): Failed to read block");
    EXPECT_FALSE(f.Find(8, nullptr));
    EXPECT_FALSE(f.TakeRetry(7, start + pause - 1));
    EXPECT_TRUE(f.TakeRetry(7, start + pause));
    EXPECT_FALSE(f.TakeRetry(7, start + pause + 1));  // the pause starts again
    EXPECT_TRUE(f.TakeRetry(7, start + 2 * pause));
    EXPECT_TRUE(f.Find(7, nullptr));  // the text stays while the retry runs
    f.Forget(7);
    EXPECT_FALSE(f.Find(7, nullptr));
    EXPECT_FALSE(f.TakeRetry(7, start + 5 * pause));
  }
}

TEST(PageFetchFailures, BoundedMemoryDropsTheOldest) {
  PageFetchFailures f;
  const int n = (int)PageFetchFailures::kMaxPages;
  for (int page = 1; page <= n + 10; ++page) f.Note(page, L"x", (unsigned)page);
  EXPECT_EQ(f.Count(), PageFetchFailures::kMaxPages);
  EXPECT_FALSE(f.Find(1, nullptr));
  EXPECT_TRUE(f.Find(n + 10, nullptr));
  f.Clear();
  EXPECT_EQ(f.Count(), 0u);
}

// The retry forgets the page's failed renders, whole and sliced, and nothing of other pages.
TEST(RenderFailures, ForgetPageDropsOnlyThatPage) {
  RenderFailures f;
  f.Sync(9600, 0);
  const std::wstring whole = PageImageKey(12, 0, 9600, false),
                     slice = PageSliceKey(12, 0, 9600, 0, RenderRect{0, 0, 256, 256}, true);
  const std::wstring other = PageImageKey(120, 0, 9600, false),
                     otherSlice = PageSliceKey(1, 0, 9600, 0, RenderRect{0, 0, 256, 256}, false);
  for (const std::wstring& key : {whole, slice, other, otherSlice}) f.Note(key);
  f.ForgetPage(12);
  EXPECT_FALSE(f.Has(whole));
  EXPECT_FALSE(f.Has(slice));
  EXPECT_TRUE(f.Has(other));
  EXPECT_TRUE(f.Has(otherSlice));
}

}  // namespace
