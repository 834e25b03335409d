/*
 * Pins the exact text of the keys and prefixes, because a prefix picks out a page's keys by plain
 * string comparison. The resolution enters a key through ZoomNumber as hundredths of a dpi: 100 %
 * at 96 dpi gives 9600. Slice keys must also go back through ParseSliceKey to the fields they were
 * built from.
 */
#include "book/render/RenderKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderKeys, KeysAndPrefixes) {
  RenderRect slice{256, 0, 512, 256};
  RenderRect annot{1, 2, 3, 4};
  struct Case {
    std::wstring got, want;
  } cases[] = {
      {PageImageKey(7, 0, ZoomNumber(ZoomResolution(100, 96)), false), L"000007-0-9600"},
      {PageImageKey(7, 0, ZoomNumber(ZoomResolution(100, 96)), true), L"000007-0-9600-A"},
      {PageImageKey(7, 3, ZoomNumber(ZoomResolution(10, 96)), false), L"000007-3-0960"},
      {PageImageKey(1, 0, ZoomNumber(ZoomResolution(50, 96)), false), L"000001-0-4800"},
      {PageImageKey(1, 0, ZoomNumber(ZoomResolution(125, 96)), false), L"000001-0-12000"},
      {PageSliceKey(12, 2, 9600, 0, slice, false), L"B-000012-2-9600-0-256-0-512-256"},
      {PageSliceKey(12, 2, 9600, 0, slice, true), L"B-000012-2-9600-0-256-0-512-256-A"},
      {AnnotLayerKey(4, 17, 9600, true, false, &annot), L"A-000004-17-9600-1-0-1-2-3-4"},
      {AnnotLayerKey(4, 17, 9600, false, true, nullptr), L"A-000004-17-9600-0-1-0-0-0-0"},
      {XObjectImageKey(12, 100, 50), L"I-12-100-50-32"},
      {ThumbnailKey(42), L"000042"},
      {PageZoomPrefix(3, 1), L"000003-1-"},
      {PageImagePrefix(3), L"000003-"},
      {PageSlicePrefix(3), L"B-000003-"},
      {AnnotLayerPrefix(3, 9), L"A-000003-9-"},
      {AnnotLayerPrefix(3, 0), L"A-000003-"},
      {AnnotLayerPrefix(0, 9), L"A-"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // Zero padding keeps page 3's families apart from page 30's.
  EXPECT_NE(PageImageKey(30, 0, 9600, false).rfind(PageImagePrefix(3), 0), 0u);
  // rfind from position 0 can match only at the start, so a nonzero result means the key lacks the
  // prefix.
  EXPECT_NE(PageSliceKey(30, 0, 9600, 0, slice, false).rfind(PageSlicePrefix(3), 0), 0u);
}

TEST(RenderKeys, ZoomNumberOfOddResolutions) {
  // Every whole zoom on the usual screens reads back exactly, although the resolution is a float.
  for (int dpi : {72, 96, 120, 144})
    for (int zoom = 10; zoom <= 6400; ++zoom)
      ASSERT_EQ(ZoomNumber(ZoomResolution(zoom, dpi)), zoom * dpi) << zoom << " % at " << dpi;
  EXPECT_EQ(ZoomNumber(0), 0);
  EXPECT_EQ(ZoomNumber(-5), 0);
  // NaN makes every ordered comparison false, so a plain test for <= 0 would not catch it.
  EXPECT_EQ(ZoomNumber(0.0 / 0.0), 0);
  EXPECT_EQ(ZoomNumber(1e30), 6400000);
}

TEST(RenderKeys, SliceKeysParseBack) {
  // The negative left edge must survive although '-' also separates the fields.
  RenderRect slice{-3, 5, 700, 900};
  for (bool writer : {false, true}) {
    SliceKeyFields f;
    ASSERT_TRUE(ParseSliceKey(PageSliceKey(123456, 4, 12000, 0, slice, writer), &f));
    EXPECT_EQ(f.page, 123456);
    EXPECT_EQ(f.revision, 4);
    EXPECT_EQ(f.zoomNumber, 12000);
    EXPECT_EQ(f.rotation, 0);
    EXPECT_TRUE(f.slice == slice);
  }
  SliceKeyFields f;
  // In turn: empty, a bare prefix, a whole-page key, three coordinates, a suffix other than -A, a
  // coordinate too large for 32 bits, an annotation layer's prefix.
  for (const wchar_t* bad :
       {L"", L"B-", L"000001-0-9600", L"B-000001-0-9600-0-1-2-3", L"B-000001-0-9600-0-1-2-3-4-B",
        L"B-000001-0-9600-0-1-2-3-99999999999", L"A-000001-0-9600-0-1-2-3-4"})
    EXPECT_FALSE(ParseSliceKey(bad, &f)) << bad;
}

}  // namespace
