/*
 * Pins the contents of three fixed tables: the named colours, the glyph set and the toolkit
 * message names. Colours are compared row by row with a written-out list, glyphs by size, colour
 * count and, for some, a picture drawn as text, and message names by their form and by being
 * unique. Colours are matched by index, so moving a row fails the test just as changing one does.
 */
#include "toolkit/foundation/rules/CommandRules.h"
#include "toolkit/foundation/rules/NamedColors.h"
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv::toolkit {
namespace {

TEST(NamedColors, Table) {
  // Entries by index: string id, red, green, blue, name.
  struct Row {
    // Not simply the index plus 30302: index 15 has 30325 and index 23 has 30317, so the id has to
    // be read from the table.
    uint32_t id;
    int r, g, b;
    const wchar_t* name;
  } rows[] = {
      {30302, 0, 0, 0, L"Black"},
      {30303, 165, 42, 0, L"Brown"},
      {30304, 0, 64, 64, L"Dark Olive Green"},
      {30305, 0, 85, 0, L"Dark Green"},
      {30306, 0, 0, 94, L"Dark Teal"},
      {30307, 0, 0, 139, L"Dark blue"},
      {30308, 75, 0, 130, L"Indigo"},
      {30309, 40, 40, 40, L"Dark grey"},
      {30310, 139, 0, 0, L"Dark red"},
      {30311, 255, 104, 32, L"Orange"},
      {30312, 139, 139, 0, L"Dark yellow"},
      {30313, 0, 147, 0, L"Green"},
      {30314, 56, 142, 142, L"Teal"},
      {30315, 0, 0, 255, L"Blue"},
      {30316, 123, 123, 192, L"Blue-grey"},
      {30325, 102, 102, 102, L"Grey - 50"},
      {30318, 255, 0, 0, L"Red"},
      {30319, 255, 173, 91, L"Light orange"},
      {30320, 50, 205, 50, L"Lime"},
      {30321, 60, 179, 113, L"Sea green"},
      {30322, 127, 255, 212, L"Aqua"},
      {30323, 125, 158, 192, L"Light blue"},
      {30324, 128, 0, 128, L"Violet"},
      {30317, 127, 127, 127, L"Grey - 40"},
      {30326, 255, 192, 203, L"Pink"},
      {30327, 255, 215, 0, L"Gold"},
      {30328, 255, 255, 0, L"Yellow"},
      {30329, 0, 255, 0, L"Bright green"},
      {30330, 64, 224, 208, L"Turquoise"},
      {30331, 192, 255, 255, L"Skyblue"},
      {30332, 72, 0, 72, L"Plum"},
      {30333, 192, 192, 192, L"Light grey"},
      {30334, 255, 228, 225, L"Rose"},
      {30335, 210, 180, 140, L"Tan"},
      {30336, 255, 255, 224, L"Light yellow"},
      {30337, 152, 251, 152, L"Pale green "},
      {30338, 175, 238, 238, L"Pale turquoise"},
      {30339, 104, 131, 139, L"Pale blue"},
      {30340, 230, 230, 250, L"Lavender"},
      {30341, 255, 255, 255, L"White"},
  };
  // Stops the build when the counts differ, so the loop cannot run past the end of rows.
  static_assert(sizeof rows / sizeof rows[0] == kNamedColorCount);
  for (size_t i = 0; i < kNamedColorCount; ++i) {
    const auto& c = kNamedColors[i];
    EXPECT_EQ(c.stringId, rows[i].id) << i;
    // Red sits in the lowest byte: Brown, 165, 42, 0, is 0x002AA5.
    EXPECT_EQ(c.color, uint32_t(rows[i].r | rows[i].g << 8 | rows[i].b << 16)) << i;
    // An exact comparison, in which capitals and the space at the end of "Pale green " count.
    EXPECT_EQ(std::wstring(c.name), rows[i].name) << i;
  }
}

// Draws index 0 as a dot and 1 as an X, so two-colour glyphs look like their shape; higher indexes
// appear as digits.
std::string Picture(const CSolPaintManagerGlyph& g) {
  std::string s;
  for (int y = 0; y < g.GetHeight(); ++y) {
    if (y) s += '/';
    for (int x = 0; x < g.GetWidth(); ++x) {
      const uint32_t v = g.GetColorIndex(x, y);
      s += v == 0 ? '.' : v == 1 ? 'X' : char('0' + v);
    }
  }
  return s;
}

TEST(GlyphSet, SizesAndColourCounts) {
  const ToolkitGlyphSet set;
  struct Range {
    // Both ends are included. Glyphs 36 to 39 are missing here because their sizes are checked
    // after the loop.
    int first, last, width, height, colors;
  } ranges[] = {
      {0, 27, 9, 9, 2},  {28, 35, 11, 11, 2}, {40, 40, 9, 3, 2}, {41, 44, 10, 10, 4},
      {45, 45, 7, 7, 2}, {46, 46, 7, 12, 2},  {47, 48, 9, 9, 3}, {49, 49, 7, 7, 2},
  };
  for (const auto& r : ranges)
    for (int n = r.first; n <= r.last; ++n) {
      const auto* g = set.Get(n);
      // Ends the test on a null glyph, which the next lines would otherwise read through.
      ASSERT_NE(g, nullptr) << n;
      EXPECT_EQ(g->GetWidth(), r.width) << n;
      EXPECT_EQ(g->GetHeight(), r.height) << n;
      EXPECT_EQ(g->GetColorCount(), r.colors) << n;
    }
  // The small triangles: 5 x 3 upright and pointing down, 3 x 5 turned.
  for (int n : {36, 37}) EXPECT_EQ(set.Get(n)->GetWidth() * 10 + set.Get(n)->GetHeight(), 53) << n;
  // Width times ten plus height packs both sides into one number, 35 for 3 x 5. This is clear only
  // while the height is below ten.
  for (int n : {38, 39}) EXPECT_EQ(set.Get(n)->GetWidth() * 10 + set.Get(n)->GetHeight(), 35) << n;
  EXPECT_EQ(set.Get(-1), nullptr);
  // Valid numbers run from 0 to 49, so 50 is the first one past the end.
  EXPECT_EQ(set.Get(50), nullptr);

  // Every pixel names a colour the glyph has; only glyph 0 is empty.
  for (int n = 0; n < ToolkitGlyphSet::kCount; ++n) {
    const auto* g = set.Get(n);
    bool any = false;
    for (int y = 0; y < g->GetHeight(); ++y)
      for (int x = 0; x < g->GetWidth(); ++x) {
        // The count includes index 0, so a glyph with two colours may use 0 and 1 only.
        EXPECT_LT(g->GetColorIndex(x, y), uint32_t(g->GetColorCount())) << n;
        any = any || g->GetColorIndex(x, y) != 0;
      }
    EXPECT_EQ(any, n != 0) << n;
  }
}

TEST(GlyphSet, ShapesAndTurns) {
  const ToolkitGlyphSet set;
  EXPECT_EQ(Picture(*set.Get(2)),
            "........./........./....X..../...XXX.../..XXXXX../.XXXXXXX./........./........./.........");
  EXPECT_EQ(Picture(set.DropDownArrow()), "XXXXX/.XXX./..X..");
  // The same picture as the drop-down arrow above.
  EXPECT_EQ(Picture(*set.Get(37)), "XXXXX/.XXX./..X..");
  // Turning is clockwise: glyph 5 (90 degrees) points right, glyph 4 (270) left, glyph 3 down.
  EXPECT_EQ(Picture(*set.Get(5)),
            "........./...X...../...XX..../...XXX.../...XXXX../...XXX.../...XX..../...X...../.........");
  EXPECT_EQ(Picture(*set.Get(4)),
            "........./.....X.../....XX.../...XXX.../..XXXX.../...XXX.../....XX.../.....X.../.........");
  // Glyph 3 is glyph 2 upside down: the tip at column 4, row 2 of the 9 x 9 square goes to column
  // 8 - 4 = 4, row 8 - 2 = 6.
  EXPECT_EQ(Picture(*set.Get(3)),
            "........./........./........./.XXXXXXX./..XXXXX../...XXX.../....X..../........./.........");
  // The drop-down arrow turned by 90 points left, by 270 right; the chevron turned points down.
  EXPECT_EQ(Picture(set.DropDownArrowLeft()), "..X/.XX/XXX/.XX/..X");
  EXPECT_EQ(Picture(set.DropDownArrowRight()), "X../XX./XXX/XX./X..");
  EXPECT_EQ(set.ExpandChevron().GetWidth() * 10 + set.ExpandChevron().GetHeight(), 85);
  // The quarter turn swaps the sides, from 8 x 5 to 5 x 8, with the two arrowheads now one above
  // the other.
  EXPECT_EQ(Picture(set.ExpandChevronDown()), "X...X/XX.XX/.XXX./..X../X...X/XX.XX/.XXX./..X..");
  // Only the size is pinned for these two, not the shape.
  for (const auto* g : {&set.MenuArrow(), &set.MenuArrowWithLine()}) {
    EXPECT_EQ(g->GetWidth(), 12);
    EXPECT_EQ(g->GetHeight(), 16);
  }
}

TEST(ToolkitMessages, NamesSpellTheirMembers) {
  std::set<std::wstring> seen;
  for (const wchar_t* name : kToolkitMessageNames) {
    const std::wstring s = name;
    // insert reports false in second when the name is already in the set.
    EXPECT_TRUE(seen.insert(s).second) << "twice";
    // Class (possibly nested), two colons, then the member that keeps the number.
    const size_t colons = s.rfind(L"::");
    // Has to stop the test: npos + 2 would wrap round to 1, and the member would be looked for
    // there.
    ASSERT_NE(colons, std::wstring::npos);
    EXPECT_EQ(s.compare(0, 4, L"CSol"), 0);
    EXPECT_EQ(s.compare(colons + 2, 6, L"g_nMsg"), 0);
  }
  EXPECT_EQ(seen.size(), 38u);
  EXPECT_EQ(std::wstring(kToolkitMessageNames[0]), L"CSolPopupMenuWnd::g_nMsgPrepareMenu");
  // With 38 names in all, index 37 is the last, so both ends of the table are held in place.
  EXPECT_EQ(std::wstring(kToolkitMessageNames[37]), L"CSolDatePickerWnd::g_nMsgSelectionNotification");
}

}  // namespace
}  // namespace kv::toolkit
