#include "layers/rules/ToolRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "book/layout/PageLabelMap.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

using kv::layers::Band;
using kv::layers::CaptureArea;
using kv::layers::Point;

// What a page list or bar hands over, and the key it must meet the label map with.
TEST(PageLabelKey, CutsTheCountOrNumberAfterTheLabelButNeverTheLabelItself) {
  struct Case {
    const wchar_t* text;
    const wchar_t* key;
  };
  const Case cases[] = {
      {L"  12 (34)", L"12"},
      {L"\t\r\n iv (4)", L"iv"},
      {L"A-7(12)", L"A-7"},
      {L"x (1) (2)", L"x (1)"},  // the last parenthesis is the page number
      {L"7/120", L"7"},
      {L"7 / 120", L"7"},
      {L"(3)", L"(3)"},  // the label itself begins with "("
      {L"  (3)", L"(3)"},
      {L"/5", L"/5"},
      {L"a/b (9)", L"a/b"},  // with a parenthesis the slash is part of the label
      {L"", L""},
      {L"   ", L""},
      {L"12", L"12"},
  };
  for (const Case& c : cases) EXPECT_EQ(kv::layers::PageLabelKey(c.text), c.key) << '"' << c.text << '"';
}

// A document of count pages whose catalog has the given PageLabels entry.
std::string LabelledPdf(int count, const std::string& labels) {
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(3 + i) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R" + (labels.empty() ? std::string() : " /PageLabels " + labels) + " >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>"};
  for (int i = 0; i < count; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  return makePdf(objects);
}

class PageOfText : public ::testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
};

TEST_F(PageOfText, WithoutLabelsTheKeyIsTheNumberItStartsWith) {
  PageLabelMap map(nullptr, 50);
  struct Case {
    const wchar_t* text;
    int page;
  };
  const Case cases[] = {{L"  12 (34)", 12}, {L"7/50", 7}, {L"(3)", 0}, {L"/5", 0}, {L"", 0}};
  for (const Case& c : cases) EXPECT_EQ(kv::layers::PageOfText(&map, c.text), c.page) << '"' << c.text << '"';
  EXPECT_EQ(kv::layers::PageOfText<PageLabelMap>(nullptr, L"12"), -1);  // no document
}

TEST_F(PageOfText, WithLabelsTheKeyMustEqualALabel) {
  TempFile file(LabelledPdf(6, "<< /Nums [1 << /S /r >> 4 << /P (A-) /S /D /St 7 >>] >>"));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PageLabelMap map(doc.getCatalog()->getPageLabels(), doc.getNumPages());
  struct Case {
    const wchar_t* text;
    int page;
  };
  // Labels: 1, i, ii, iii, A-7, A-8.
  const Case cases[] = {{L" iii (4)", 4}, {L"A-8 (6)", 6}, {L"A-7/6", 5}, {L"1", 1},
                        {L"6", 0},        {L"iv", 0},      {L"(3)", 0},   {L"A-8 ", 6}};
  for (const Case& c : cases) EXPECT_EQ(kv::layers::PageOfText(&map, c.text), c.page) << '"' << c.text << '"';
}

TEST_F(PageOfText, TextsAndLabelsOfHostileLengthFindNothingAndCostLittle) {
  TempFile file(LabelledPdf(3, "<< /Nums [0 << /P (" + std::string(5000, 'Q') + ") >>] >>"));
  PdfDocument doc(new ByteString(file.path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PageLabelMap map(doc.getCatalog()->getPageLabels(), doc.getNumPages());
  // The map keeps labels at its longest length: the whole prefix is no label.
  EXPECT_EQ(kv::layers::PageOfText(&map, std::wstring(5000, L'Q')), 0);
  EXPECT_EQ(kv::layers::PageOfText(&map, std::wstring(PageLabelMap::maxLabelLength, L'Q')), 3);
  const std::wstring huge = std::wstring(1 << 20, L'(') + L"1";
  EXPECT_EQ(kv::layers::PageLabelKey(huge).size(), huge.size() - 2);
  EXPECT_EQ(kv::layers::PageOfText(&map, huge), 0);
}

TEST(ZoomSteps, InAndOutTruncateEachStepAndStayInRange) {
  std::vector<int> in = {100}, out = {100};
  for (int i = 0; i < 3; ++i) {
    in.push_back(kv::layers::ZoomInStep(in.back()));
    out.push_back(kv::layers::ZoomOutStep(out.back()));
  }
  EXPECT_EQ(in, (std::vector<int>{100, 120, 144, 172}));
  EXPECT_EQ(out, (std::vector<int>{100, 80, 64, 51}));
  EXPECT_EQ(kv::layers::ZoomInStep(INT_MAX), INT_MAX);
  EXPECT_EQ(kv::layers::ZoomInStep(-40), 0);
  EXPECT_EQ(kv::layers::ScaleZoom(100, std::nan("")), 0);
  EXPECT_EQ(kv::layers::ScaleZoom(100, HUGE_VAL), INT_MAX);
}

TEST(ZoomToBand, FitsTheBandIntoTheClientAroundItsCentre) {
  const Band band = kv::layers::NormalizeBand({300, 400}, {100, 300});  // dragged up and left
  EXPECT_EQ(band.Width(), 200);
  EXPECT_EQ(band.Height(), 100);
  const kv::layers::ZoomRequest r = kv::layers::ZoomToBand(100, 1000, 800, band);
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.zoom, 500);  // min(1000 / 200, 800 / 100) = 5
  EXPECT_EQ(r.centre.x, 200);
  EXPECT_EQ(r.centre.y, 350);
  // Odd sums round the centre down; a tall band is bound by the height.
  const kv::layers::ZoomRequest tall = kv::layers::ZoomToBand(150, 1000, 800, Band{1, 0, 100, 400});
  EXPECT_EQ(tall.zoom, 300);
  EXPECT_EQ(tall.centre.x, 50);
  // Nothing to fit: no request.
  EXPECT_FALSE(kv::layers::ZoomToBand(100, 1000, 800, Band{5, 5, 5, 90}).valid);
  EXPECT_FALSE(kv::layers::ZoomToBand(100, 0, 800, Band{0, 0, 10, 10}).valid);
  // A one-pixel band at a huge zoom asks for the most an int holds; the host clamps it.
  EXPECT_EQ(kv::layers::ZoomToBand(6400, 1000, 800, Band{0, 0, 1, 1}).zoom, 5120000);
  EXPECT_EQ(kv::layers::ZoomToBand(INT_MAX, 1000, 800, Band{0, 0, 1, 1}).zoom, INT_MAX);
  const kv::layers::ZoomRequest far =
      kv::layers::ZoomToBand(100, 10, 10, Band{INT_MAX - 4, INT_MAX - 4, INT_MAX, INT_MAX});
  EXPECT_EQ(far.centre.x, INT_MAX - 2);
}

TEST(ZoomToBand, ABandCountsOnlyWhenItPassesTheMinimumInOneDirection) {
  struct Case {
    Band band;
    bool counts;
  };
  const Case cases[] = {
      {{0, 0, 9, 1}, true}, {{0, 0, 1, 9}, true}, {{0, 0, 8, 8}, false}, {{0, 0, 0, 0}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(kv::layers::BandExceedsMinimum(c.band, 8, 8), c.counts)
        << c.band.Width() << "x" << c.band.Height();
}

TEST(SquareBand, ShiftKeepsASquareOfTheMeanSideInTheDirectionOfTheDrag) {
  struct Case {
    Point end;
    Point square;
  };
  const Point start = {100, 100};
  const Case cases[] = {
      {{130, 110}, {120, 120}},  // (30 + 10) / 2
      {{70, 110}, {80, 120}},   {{70, 90}, {80, 80}},
      {{130, 90}, {120, 80}},   {{100, 121}, {110, 110}},  // no horizontal movement counts as positive
      {{101, 100}, {100, 100}},                            // (1 + 0) / 2
  };
  for (const Case& c : cases) {
    const Point p = kv::layers::SquareBandEnd(start, c.end);
    EXPECT_EQ(p.x, c.square.x) << c.end.x << "," << c.end.y;
    EXPECT_EQ(p.y, c.square.y) << c.end.x << "," << c.end.y;
  }
  // Drags across the whole range stay within it.
  const Point far = kv::layers::SquareBandEnd({INT_MAX, INT_MAX}, {INT_MIN, INT_MAX});
  EXPECT_EQ(far.x, 0);  // INT_MAX - (2^32 - 1) / 2
  EXPECT_EQ(far.y, INT_MAX);
  const Point low = kv::layers::SquareBandEnd({INT_MIN, INT_MIN}, {INT_MIN, INT_MAX});
  EXPECT_EQ(low.x, -1);  // INT_MIN + (2^32 - 1) / 2, no horizontal movement counting as positive
  EXPECT_EQ(low.y, -1);
}

TEST(CaptureArea, LeavesTheBandsFrameOutAndCutsItToTheClient) {
  struct Case {
    Point start, end;
    CaptureArea area;
  };
  const Case cases[] = {
      {{10, 10}, {110, 60}, {true, 12, 12, 95, 45}},
      {{110, 60}, {10, 10}, {true, 12, 12, 95, 45}},        // dragged backwards
      {{-50, -20}, {2000, 3000}, {true, 2, 2, 995, 795}},   // beyond the window: the client
      {{10, 10}, {16, 70}, {true, 12, 12, 1, 55}},          // 6 pixels leave one
      {{10, 10}, {15, 70}, {false, 12, 12, 0, 55}},         // 5 pixels leave nothing
      {{10, 10}, {12, 12}, {false, 12, 12, -3, -3}},        // a click
      {{1200, 10}, {1300, 60}, {false, 1002, 12, -5, 45}},  // entirely right of the client
  };
  for (const Case& c : cases) {
    const CaptureArea a = kv::layers::CaptureAreaOfBand(c.start, c.end, 1000, 800);
    EXPECT_EQ(a.valid, c.area.valid) << c.start.x << "," << c.start.y << " " << c.end.x << "," << c.end.y;
    if (!c.area.valid) continue;
    EXPECT_EQ(a.x, c.area.x);
    EXPECT_EQ(a.y, c.area.y);
    EXPECT_EQ(a.width, c.area.width);
    EXPECT_EQ(a.height, c.area.height);
  }
  EXPECT_FALSE(kv::layers::CaptureAreaOfBand({0, 0}, {100, 100}, 0, 800).valid);
}

}  // namespace
