#include "layers/rules/CreationToolRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "layers/rules/AnnotEditRules.h"

namespace {

using kv::layers::Band;
using kv::layers::CaretWalk;
using kv::layers::kLargestTextIndex;
using kv::layers::kOffPageEnd;
using kv::layers::Point;
using kv::layers::TextBounds;
using kv::layers::TextClamp;
using kv::layers::TextPlace;

// The Shift constraints the rectangle, ellipse and line trackers apply to the band's corner.
TEST(CreationTrackers, ShiftMakesSquaresAndSnapsLinesToOctants) {
  const Point square = kv::layers::SquareBandEnd({100, 100}, {130, 110});
  EXPECT_EQ(square.x, 120);  // s = (30 + 10) / 2
  EXPECT_EQ(square.y, 120);
  struct Case {
    Point offset;
    Point end;  // as an offset from the start
  };
  const Case lines[] = {
      {{10, 9}, {9, 9}},      // octant 1: d = trunc(13.45 cos 45) = 9
      {{40, 3}, {40, 0}},     // nearly right: horizontal
      {{25, 0}, {25, 0}},     // straight right stays horizontal
      {{0, -37}, {0, -37}},   // dx = 0 stays vertical whatever dy is
      {{0, 5}, {0, 5}},       //
      {{-10, -9}, {-9, -9}},  // octant 5
  };
  const Point start = {200, 200};
  for (const Case& c : lines) {
    const Point end = kv::layers::SnapLineEnd(start, {start.x + c.offset.x, start.y + c.offset.y});
    EXPECT_EQ(end.x - start.x, c.end.x) << c.offset.x << "," << c.offset.y;
    EXPECT_EQ(end.y - start.y, c.end.y) << c.offset.x << "," << c.offset.y;
  }
}

TEST(CreationTools, TheTypewriterBoxIsTwelvePointsAndSmallTextBoxesCountForNothing) {
  EXPECT_EQ(kv::layers::TypewriterBoxPixels(96), 16);
  EXPECT_EQ(kv::layers::TypewriterBoxPixels(72), 12);
  EXPECT_EQ(kv::layers::TypewriterBoxPixels(144), 24);
  EXPECT_EQ(kv::layers::TypewriterBoxPixels(120), 20);
  EXPECT_EQ(kv::layers::TypewriterBoxPixels(0), 0);
  EXPECT_EQ(kv::layers::TypewriterBoxPixels(-96), 0);
  EXPECT_EQ(kv::layers::TypewriterBoxPixels(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_GT(kv::layers::TypewriterBoxPixels(1e300), 0) << "bounded, not wrapped";

  EXPECT_TRUE(kv::layers::TextBoxBandTooSmall(Band{10, 10, 14, 40}));
  EXPECT_TRUE(kv::layers::TextBoxBandTooSmall(Band{10, 10, 40, 14}));
  EXPECT_FALSE(kv::layers::TextBoxBandTooSmall(Band{10, 10, 15, 15}));
  EXPECT_FALSE(kv::layers::TextBoxBandTooSmall(Band{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
}

// A markup drag keeps to its page and within the page to its text; an open bound lets it run.
TEST(TextDrag, BoundsClampPagesThenPlaces) {
  const TextBounds page3 = kv::layers::SinglePageBounds(3);
  EXPECT_EQ(kv::layers::ClampTextPage(4, page3), 3);
  EXPECT_EQ(kv::layers::ClampTextPage(1, page3), 3);
  EXPECT_EQ(kv::layers::ClampTextPage(3, page3), 3);
  const TextBounds open;
  EXPECT_EQ(kv::layers::ClampTextPage(9, open), 9);

  TextPlace place{3, 5, 2};
  EXPECT_EQ(kv::layers::ClampTextPlace(&place, page3), TextClamp::kNone);
  EXPECT_EQ(place.word, 5);
  // A bounded drag inside one line: before its start and after its end.
  TextBounds inner;
  inner.lower = {3, 2, 1};
  inner.upper = {3, 6, 0};
  struct Case {
    int word, character;
    TextClamp clamp;
    int toWord, toChar;
  };
  const Case cases[] = {
      {2, 0, TextClamp::kToLower, 2, 1}, {1, 9, TextClamp::kToLower, 2, 1}, {2, 1, TextClamp::kNone, 2, 1},
      {6, 0, TextClamp::kNone, 6, 0},    {6, 1, TextClamp::kToUpper, 6, 0}, {9, 0, TextClamp::kToUpper, 6, 0},
  };
  for (const Case& c : cases) {
    TextPlace p{3, c.word, c.character};
    EXPECT_EQ(kv::layers::ClampTextPlace(&p, inner), c.clamp) << c.word << "," << c.character;
    EXPECT_EQ(p.word, c.toWord);
    EXPECT_EQ(p.character, c.toChar);
  }
  TextPlace far{1, kLargestTextIndex, kLargestTextIndex};
  EXPECT_EQ(kv::layers::ClampTextPlace(&far, open), TextClamp::kNone);
}

// The caret walk over a book whose pages are listed with their text (true) or without; the
// book turns to any page in range.
CaretWalk Walk(int answer, int page, const std::vector<bool>& hasText, std::vector<int>* turns) {
  const int count = static_cast<int>(hasText.size());
  auto turnTo = [&](int target) {
    turns->push_back(target);
    return target;
  };
  auto settle = [&](int p, bool atEnd) {
    if (hasText[static_cast<size_t>(p - 1)]) return 1;
    // A page without text answers "off the end" for a move of no steps, whichever end it came from.
    (void)atEnd;
    return kOffPageEnd;
  };
  return kv::layers::WalkCaretOffPage(answer, page, count, turnTo, settle);
}

TEST(TextCaret, TheWalkOverPagesKeepsItsDirectionAndStops) {
  std::vector<int> turns;
  CaretWalk w = Walk(kOffPageEnd, 1, {true, true, true}, &turns);
  EXPECT_EQ(w.page, 2);
  EXPECT_EQ(w.answer, 1);
  EXPECT_EQ(turns, (std::vector<int>{2}));

  // Backwards over two pages without text to the first page with text.
  turns.clear();
  w = Walk(-1, 4, {true, false, false, true}, &turns);
  EXPECT_EQ(w.page, 1);
  EXPECT_EQ(w.answer, 1);
  EXPECT_EQ(turns, (std::vector<int>{3, 2, 1}));

  // The last page: no turn, the answer stays off the page and the caller stops.
  turns.clear();
  w = Walk(kOffPageEnd, 3, {true, true, true}, &turns);
  EXPECT_EQ(w.page, 3);
  EXPECT_FALSE(kv::layers::IsCaretPosition(w.answer));
  EXPECT_TRUE(turns.empty());

  // Nothing but pages without text: the walk ends at the first page instead of running back
  // and forth.
  turns.clear();
  w = Walk(-1, 3, {false, false, false}, &turns);
  EXPECT_EQ(w.page, 1);
  EXPECT_FALSE(kv::layers::IsCaretPosition(w.answer));
  EXPECT_EQ(turns, (std::vector<int>{2, 1}));

  // A book that does not turn (the page stays) ends the walk at once.
  int asked = 0;
  w = kv::layers::WalkCaretOffPage(
      kOffPageEnd, 2, 5, [&](int) { return ++asked, 2; }, [](int, bool) { return 1; });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w.page, 2);
}

TEST(TextCaret, KeysStepByCharacterWordOrLine) {
  struct Case {
    unsigned key;
    bool ctrl;
    int h, v;
  };
  const Case cases[] = {
      {37, false, -1, 0}, {37, true, -2, 0},  {52, false, -1, 0}, {39, false, 1, 0}, {39, true, 2, 0},
      {54, true, 2, 0},   {38, false, 0, -1}, {56, false, 0, -1}, {40, false, 0, 1}, {50, true, 0, 1},
  };
  for (const Case& c : cases) {
    kv::layers::CaretStep step;
    ASSERT_TRUE(kv::layers::CaretStepOfKey(c.key, c.ctrl, &step)) << c.key;
    EXPECT_EQ(step.horizontal, c.h) << c.key;
    EXPECT_EQ(step.vertical, c.v) << c.key;
  }
  EXPECT_FALSE(kv::layers::CaretStepOfKey(53, false, nullptr));  // 5
  EXPECT_FALSE(kv::layers::CaretStepOfKey(13, false, nullptr));
}

TEST(AnnotCommands, ToolAlternatesAndTypeFilters) {
  EXPECT_EQ(kv::layers::ToolCommandOf(32943), 32943);
  EXPECT_EQ(kv::layers::ToolCommandOf(335), 32943);
  EXPECT_EQ(kv::layers::ToolCommandOf(329), 32936);
  EXPECT_EQ(kv::layers::ToolCommandOf(325), 33352);
  EXPECT_EQ(kv::layers::ToolCommandOf(328), 33380);
  EXPECT_EQ(kv::layers::ToolCommandOf(324), 0);
  EXPECT_EQ(kv::layers::ToolCommandOf(337), 0);
  EXPECT_EQ(kv::layers::ToolCommandOf(32842), 0);

  const int types[] = {1, 2, 3, 8, 5, 6, 7, 9, 10, 0, 11, 12, 13};
  for (int i = 0; i <= 12; ++i) EXPECT_EQ(kv::layers::AnnotTypeFromCommand(33000 + i), types[i]) << 33000 + i;
  for (int command = 33013; command <= 33029; ++command)
    EXPECT_EQ(kv::layers::AnnotTypeFromCommand(command), 0) << command;
  EXPECT_EQ(kv::layers::AnnotTypeFromCommand(32999), 0);
}

TEST(AnnotCommands, ColoursPackRoundedAndClamped) {
  EXPECT_EQ(kv::layers::PdfColorByte(0.5), 128);  // 127.5 + 0.5
  EXPECT_EQ(kv::layers::PdfColorByte(0.2), 51);
  EXPECT_EQ(kv::layers::PdfColorByte(1.0), 255);
  EXPECT_EQ(kv::layers::PdfColorByte(1.5), 255) << "clamped, not wrapped to 127";
  EXPECT_EQ(kv::layers::PdfColorByte(-0.3), 0);
  EXPECT_EQ(kv::layers::PdfColorByte(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(kv::layers::PdfColorByte(std::numeric_limits<double>::infinity()), 255);
  EXPECT_EQ(kv::layers::PackPdfColor(1, 0, 0), 0x0000FF);
  EXPECT_EQ(kv::layers::PackPdfColor(0, 0.5, 1), 0xFF8000);
  EXPECT_EQ(kv::layers::PackPdfColor(2, -1, 0), 0x0000FF);
  double r, g, b;
  kv::layers::UnpackColor(0xFF8000, &r, &g, &b);
  EXPECT_DOUBLE_EQ(r, 0);
  EXPECT_DOUBLE_EQ(g, 128 / 255.0);
  EXPECT_DOUBLE_EQ(b, 1);
  EXPECT_EQ(kv::layers::PackPdfColor(r, g, b), 0xFF8000) << "the round trip keeps the bytes";
  kv::layers::UnpackColor(-1, &r, &g, &b);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(b, -1);
}

}  // namespace
