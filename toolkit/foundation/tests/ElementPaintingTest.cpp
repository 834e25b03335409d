// The looks' element painting into a 32-bit DIB in process, with a colour of its own for
// every system index, probed at the pixels that tell the elements' states apart.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ToolkitTestSupport.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolBarCaptionPaintQuery.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerIconText.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/paint/CSolPopupMenuPaintQuery.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/rules/IconRules.h"
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"

#include <gtest/gtest.h>

namespace {

class ElementPainting : public ::testing::Test {
protected:
  void SetUp() override {
    CSolPaintManagerSystem::Get().pfnGetSysColor = &DistinctSysColor;
    classic.OnSysColorChange();
    xp.OnSysColorChange();
  }
  SystemSeam seam;
  CSolPaintManager classic;
  CSolPaintManagerXP xp;
};

// The letter of the first listed colour the pixel equals, '.' for none.
char Letter(const TestDib& dib, int x, int y, std::initializer_list<std::pair<char, COLORREF>> key) {
  for (const auto& k : key)
    if (dib.At(x, y) == k.second) return k.first;
  return '.';
}

// A row or a column of the DIB as letters.
std::string Row(const TestDib& dib, int y, int x0, int x1,
                std::initializer_list<std::pair<char, COLORREF>> key) {
  std::string s;
  for (int x = x0; x < x1; ++x) s += Letter(dib, x, y, key);
  return s;
}

std::string Column(const TestDib& dib, int x, int y0, int y1,
                   std::initializer_list<std::pair<char, COLORREF>> key) {
  std::string s;
  for (int y = y0; y < y1; ++y) s += Letter(dib, x, y, key);
  return s;
}

const COLORREF kWhite = RGB(255, 255, 255);

TEST_F(ElementPainting, GlyphsAreCentredInNormalisedRectangles) {
  const uint32_t table[] = {1, 0, 2, 0, 1, 0};  // 3 x 2
  CSolPaintManagerGlyph glyph(3, 2, 3, table);
  const COLORREF colors[3] = {0, RGB(1, 2, 3), RGB(4, 5, 6)};
  for (const CRect& rect : {CRect(2, 2, 10, 8), CRect(10, 8, 2, 2)}) {
    TestDib dib(12, 10);
    EXPECT_FALSE(classic.PaintGlyph(dib.dc, rect, glyph, colors));
    // x = 2 + (10 - 3 - 2) / 2 = 4, y = 2 + (8 - 2 - 2) / 2 = 4.
    EXPECT_EQ(Row(dib, 4, 3, 8, {{'a', colors[1]}, {'b', colors[2]}, {' ', kWhite}}), " a b ");
    EXPECT_EQ(Row(dib, 5, 3, 8, {{'a', colors[1]}, {'b', colors[2]}, {' ', kWhite}}), "  a  ");
  }
  TestDib dib(12, 10);
  EXPECT_TRUE(classic.PaintGlyph(dib.dc, CRect(3, 3, 3, 9), glyph, colors));
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 10; ++y) ASSERT_EQ(dib.At(x, y), kWhite);
}

TEST_F(ElementPainting, SizeGripIsNineDiagonals) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    TestDib dib(16, 16);
    pm->PaintSizeGrip(dib.dc, CRect(0, 0, 16, 16), nullptr, 0);
    const auto key = {std::make_pair('s', pm->GetColor(16)), std::make_pair('l', pm->GetColor(5))};
    // Along the bottom row three ridges, each two shadow pixels after one light one.
    EXPECT_EQ(Row(dib, 15, 0, 16, key), "....lss.lss.lss.");
    // Along the right column the same.
    EXPECT_EQ(Column(dib, 15, 0, 16, key), "....lss.lss.lss.");
    // The diagonal of the first shadow line.
    EXPECT_EQ(dib.At(14, 15), pm->GetColor(16));
    EXPECT_EQ(dib.At(15, 14), pm->GetColor(16));
  }
}

TEST_F(ElementPainting, DividersOfAHorizontalBar) {
  TestDib c(8, 20), x(8, 20);
  classic.PaintDivider(c.dc, CRect(0, 0, 8, 20), true, false, nullptr, 0);
  xp.PaintDivider(x.dc, CRect(0, 0, 8, 20), true, false, nullptr, 0);
  // Classic: an etched line two pixels wide at the centre, one pixel shorter at the bottom.
  EXPECT_EQ(
      Row(c, 5, 0, 8,
          {{'d', classic.GetColor(1006)}, {'h', classic.GetColor(1004)}, {'f', classic.GetColor(1000)}}),
      "fffdhfff");
  EXPECT_EQ(c.At(3, 19), classic.GetColor(1000));
  // XP: one line of colour 2002 at start + half - 1, one pixel shorter at each end.
  const auto key = {std::make_pair('l', xp.GetColor(2002)), std::make_pair('f', xp.GetColor(1000))};
  EXPECT_EQ(Row(x, 5, 0, 8, key),
            "fffl"
            "ffff");
  EXPECT_EQ(Column(x, 3, 0, 20, key), "f" + std::string(18, 'l') + "f");
  // A vertical bar's divider lies across.
  TestDib v(20, 8);
  classic.PaintDivider(v.dc, CRect(0, 0, 20, 8), false, true, nullptr, 0);
  EXPECT_EQ(Column(v, 5, 0, 8, {{'d', classic.GetColor(1006)}, {'h', classic.GetColor(1004)}}), "...dh...");
}

TEST_F(ElementPainting, ScrollArrowButtonStates) {
  struct Case {
    bool hot, pushed;
    int outer[2], inner[2];  // top-left and bottom-right colour ids
  } cases[] = {
      {false, false, {20, 16}, {15, 15}},
      {true, false, {15, 21}, {20, 16}},
      {false, true, {21, 20}, {16, 15}},
      {true, true, {21, 20}, {16, 15}},
  };
  for (const auto& c : cases) {
    TestDib dib(17, 17);
    classic.PaintScrollArrowButton(dib.dc, false, CRect(0, 0, 17, 17), false, c.hot, c.pushed, nullptr, 0);
    EXPECT_EQ(dib.At(0, 5), classic.GetColor(c.outer[0])) << c.hot << c.pushed;
    EXPECT_EQ(dib.At(16, 5), classic.GetColor(c.outer[1])) << c.hot << c.pushed;
    EXPECT_EQ(dib.At(1, 5), classic.GetColor(c.inner[0])) << c.hot << c.pushed;
    EXPECT_EQ(dib.At(15, 5), classic.GetColor(c.inner[1])) << c.hot << c.pushed;
    // The down arrow (9 x 9 glyph at (4, 4)) has its widest row, 7 pixels from its second
    // column, at y = 7, one lower and one to the right pushed.
    const int y = c.pushed ? 8 : 7, x0 = c.pushed ? 6 : 5;
    EXPECT_EQ(
        Row(dib, y, 3, 14, {{'a', classic.GetColor(18)}, {'f', classic.GetColor(15)}}),
        std::string(size_t(x0 - 3), 'f') + std::string(7, 'a') + std::string(size_t(11 - 7 - (x0 - 3)), 'f'));
  }
}

TEST_F(ElementPainting, UndoRedoCaptionWithoutTextIsOnlyFilled) {
  TestDib dib(40, 20);
  xp.PaintUndoRedoCaption(dib.dc, CRect(0, 0, 40, 20), L"", nullptr, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(dib.At(x, y), xp.GetMenuBkColor()) << x << "," << y;
  // The classic caption is framed inside.
  TestDib c(40, 20);
  classic.PaintUndoRedoCaption(c.dc, CRect(0, 0, 40, 20), L"", nullptr, 0);
  EXPECT_EQ(c.At(3, 4), classic.GetColor(16));
  EXPECT_EQ(c.At(36, 17), classic.GetColor(5));
}

TEST_F(ElementPainting, ClassicComboRingsAndStrip) {
  const int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
  for (bool enabled : {true, false}) {
    TestDib dib(80, 22);
    CSolPaintManager::PaintComboFrameData data(nullptr, CRect(0, 0, 80, 22), false, false, enabled);
    classic.PaintComboFrame(dib.dc, data);
    // The second ring, at the left edge one pixel in.
    EXPECT_EQ(dib.At(1, 10), classic.GetColor(enabled ? 1000 : 1004)) << enabled;
    // The strip left of the button.
    const int buttonLeft = 80 - 2 - thumb;
    EXPECT_EQ(dib.At(buttonLeft - 1, 10), enabled ? classic.GetColor(5) : classic.GetColor(1000)) << enabled;
  }
  // A background override while hovered is ignored.
  TestDib dib(80, 22);
  CSolPaintManager::PaintComboFrameData data(nullptr, CRect(0, 0, 80, 22), true, false, true);
  data.m_clrBackground = RGB(1, 1, 1);
  classic.PaintComboFrame(dib.dc, data);
  EXPECT_EQ(dib.At(1, 10), classic.GetColor(1000));
}

TEST_F(ElementPainting, BarBorderLines) {
  struct Case {
    DWORD style;
    const char* column;  // x = 5, y = 0..9 over a 10 x 10 rectangle
  } cases[] = {
      {0x800, ".........b"}, {0x880, "........bb"},  // doubled: two lines, the first moved one pixel in
      {0x200, "b........."}, {0x280, "bb........"}, {0x000, ".........."},
  };
  for (const auto& c : cases) {
    for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
      TestDib dib(10, 10);
      CSolPaintManager::PaintBarBorderData data(nullptr, 0, c.style, CRect(0, 0, 10, 10));
      pm->PaintControlBarBorders(dib.dc, data);
      EXPECT_EQ(Column(dib, 5, 0, 10, {{'b', pm->GetColor(1000)}}), c.column) << std::hex << c.style;
    }
  }
}

TEST_F(ElementPainting, DropDividerBeforeAHorizontalBarCrossesItsLeftEdge) {
  TestDib dib(20, 20);
  classic.PaintDropDivider(dib.dc, CRect(10, 5, 15, 15), true, true);
  const COLORREF clr = classic.GetColor(18);
  EXPECT_EQ(Row(dib, 10, 7, 13, {{'x', clr}}), "..xx..");  // from left - 1 to left + 1
  // The caps: six pixels wide at the ends, four in the next rows.
  EXPECT_EQ(Row(dib, 4, 5, 15, {{'x', clr}}), "..xxxxxx..");
  EXPECT_EQ(Row(dib, 5, 5, 15, {{'x', clr}}), "...xxxx...");
  EXPECT_EQ(Row(dib, 15, 5, 15, {{'x', clr}}), "..xxxxxx..");
}

TEST_F(ElementPainting, DatePickerBorderIsFourNestedFrames) {
  TestDib dib(20, 20, RGB(9, 9, 9));
  classic.PaintDatePickerBorder(dib.dc, CRect(0, 0, 20, 20), nullptr, 0);
  const auto key = {std::make_pair('F', classic.GetColor(15)), std::make_pair('D', classic.GetColor(21)),
                    std::make_pair('W', kWhite), std::make_pair('S', classic.GetColor(16))};
  EXPECT_EQ(Row(dib, 10, 0, 5, key), "FWFS.");
  EXPECT_EQ(Row(dib, 10, 15, 20, key), ".WFSD");
}

TEST_F(ElementPainting, MenuSeparators) {
  // XP: one line of colour 2002 at top + height / 2 - 1, from left + 3 to right - 2.
  TestDib x(30, 9);
  xp.PaintMenuSeparator(x.dc, CRect(0, 0, 30, 9), 20, false, nullptr, 0);
  const auto key = {std::make_pair('l', xp.GetColor(2002)), std::make_pair('m', xp.GetColor(2001))};
  EXPECT_EQ(Row(x, 3, 0, 30, key), "mmm" + std::string(25, 'l') + "..");
  EXPECT_EQ(Row(x, 4, 0, 30, key), std::string(28, 'm') + "..");
  // Classic: a rarely used separator's top edge is face-coloured, a common one shadowed.
  for (bool rare : {false, true}) {
    TestDib c(40, 10);
    classic.PaintMenuSeparator(c.dc, CRect(0, 0, 40, 10), 20, rare, nullptr, 0);
    EXPECT_EQ(c.At(20, 4), classic.GetColor(rare ? 1000 : 1006)) << rare;
    EXPECT_EQ(c.At(20, 5), classic.GetColor(1004)) << rare;
  }
}

// A popup menu that reads right to left and whose last item hides its icon column.
class CRightToLeftPopup : public CObject, public CSolPopupMenuPaintQuery {
public:
  bool IsRightToLeft() const override { return true; }
  int GetItemCount() const override { return 2; }
  int GetItemIconColumnWidth(int nItem) const override { return nItem == 1 ? 0 : 24; }
};

TEST_F(ElementPainting, RightToLeftXpSeparator) {
  CRightToLeftPopup popup;
  TestDib x(30, 9);
  xp.PaintMenuSeparator(x.dc, CRect(0, 0, 30, 9), 20, false, &popup, 0);
  EXPECT_EQ(Row(x, 3, 0, 30, {{'l', xp.GetColor(2002)}}), std::string(25, 'l') + ".....");
}

TEST_F(ElementPainting, MenuExpandButtonShowsTheDownChevrons) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    for (bool hot : {false, true}) {
      TestDib dib(20, 12);
      pm->PaintMenuExpandButton(dib.dc, CRect(0, 0, 20, 12), hot, 0, nullptr, 0);
      // The 5 x 8 glyph centred in (1, 0, 19, 12) starts at (7, 2); its first two rows.
      CSize offset;
      pm->GetPushedTextOffset(offset);
      const int dx = hot && pm == &xp ? offset.cx : 0, dy = hot && pm == &xp ? offset.cy : 0;
      const COLORREF g = pm->GetColor(1010);
      EXPECT_EQ(Row(dib, 2 + dy, 7 + dx, 12 + dx, {{'x', g}}), "x...x") << hot;
      EXPECT_EQ(Row(dib, 3 + dy, 7 + dx, 12 + dx, {{'x', g}}), "xx.xx") << hot;
      EXPECT_EQ(Row(dib, 5 + dy, 7 + dx, 12 + dx, {{'x', g}}), "..x..") << hot;
    }
  }
}

TEST_F(ElementPainting, DegenerateRectanglesDrawNothing) {
  const CRect rects[] = {CRect(5, 5, 5, 9), CRect(9, 9, 2, 2), CRect(-50000, -50000, -40000, -40000)};
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    for (const CRect& r : rects) {
      TestDib dib(12, 12);
      pm->PaintSizeGrip(dib.dc, r, nullptr, 0);
      pm->PaintDivider(dib.dc, r, true, false, nullptr, 0);
      pm->FillAreaRect(dib.dc, r, nullptr, 0);
      pm->PaintScrollArrowButton(dib.dc, true, r, true, true, true, nullptr, 0);
      pm->PaintUndoRedoCaption(dib.dc, r, L"Undo 3 Actions", nullptr, 0);
      pm->PaintPaneItem(dib.dc, r, L"x", nullptr, true, true, true);
      pm->PaintPaneCaption(dib.dc, r, L"x");
      pm->PaintPaneGroupHeader(dib.dc, r, L"x");
      pm->PaintPaneGripper(dib.dc, r, true);
      pm->PaintMenuSeparator(dib.dc, r, 20, true, nullptr, 0);
      pm->PaintMenuExpandButton(dib.dc, r, true, 0, nullptr, 0);
      pm->PaintDragSourceRect(dib.dc, r);
      pm->PaintDatePickerFrame(dib.dc, r, nullptr, 0);
      CSolPaintManager::PaintComboFrameData combo(nullptr, r, true, true, true);
      pm->PaintComboFrame(dib.dc, combo);
      CSolPaintManager::PaintBarBorderData border(nullptr, 2, 0xF80, r);
      pm->PaintControlBarBorders(dib.dc, border);
      for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) ASSERT_EQ(dib.At(x, y), kWhite) << r.left << "," << r.right;
    }
  }
}

}  // namespace

namespace {

CSolPaintManager::PaintPushButtonData Button(const CRect& rc, LPCWSTR text, bool flat, bool hover,
                                             bool pushed, bool enabled, bool focus, bool dropDown = false) {
  return CSolPaintManager::PaintPushButtonData(nullptr, true, rc, text, nullptr, flat, hover, pushed, false,
                                               enabled, true, focus, false, 5, nullptr, dropDown, 0, false);
}

int CountColor(const TestDib& dib, COLORREF clr, const CRect& area) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) n += dib.At(x, y) == clr;
  return n;
}

TEST_F(ElementPainting, DisabledClassicButtonLosesHotFrameAndFocus) {
  for (bool enabled : {true, false}) {
    TestDib dib(60, 24, RGB(9, 9, 9));
    auto data = Button(CRect(0, 0, 60, 24), L"", false, true, false, enabled, true);
    classic.PaintPushButton(dib.dc, data);
    // The hot double frame's outer ring is shadow and dark shadow; without it, raised.
    EXPECT_EQ(dib.At(0, 10), classic.GetColor(enabled ? 1006 : 1004)) << enabled;
    EXPECT_EQ(dib.At(59, 10), classic.GetColor(enabled ? 1008 : 1006)) << enabled;
    // The focus rectangle, dotted, 3 pixels inside the content (2 pixels narrower each side).
    const CRect focus(5, 3, 55, 21);
    const COLORREF fill = classic.GetColor(enabled ? 1001 : 1000);
    EXPECT_EQ(dib.At(30, 12), fill);
    int dots = 0;
    for (int x = focus.left; x < focus.right; ++x) dots += dib.At(x, focus.top) != fill;
    EXPECT_EQ(dots > 0, enabled) << enabled;
  }
}

TEST_F(ElementPainting, XpButtonFramesAndFills) {
  struct Case {
    bool hover, pushed;
    COLORREF frame, fill;
  } cases[] = {
      {false, false, RGB(186, 186, 186), COLORREF(-1)},
      {true, false, RGB(150, 150, 150), RGB(239, 239, 239)},
      {true, true, RGB(150, 150, 150), RGB(205, 205, 205)},
      {false, true, RGB(150, 150, 150), RGB(212, 212, 212)},
  };
  for (const auto& c : cases) {
    TestDib dib(40, 20);
    auto data = Button(CRect(0, 0, 40, 20), L"", false, c.hover, c.pushed, true, false);
    xp.PaintPushButton(dib.dc, data);
    EXPECT_EQ(dib.At(0, 10), c.frame) << c.hover << c.pushed;
    EXPECT_EQ(dib.At(20, 10), c.fill == COLORREF(-1) ? xp.GetColor(15) : c.fill) << c.hover << c.pushed;
  }
}

TEST_F(ElementPainting, SplitButtonWithOnlyTheDropDownPushed) {
  // 60 wide: the arrow area is the drop-down arrow's width + 6 = 11 pixels at the right.
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    TestDib dib(60, 20);
    auto data = Button(CRect(0, 0, 60, 20), L"", false, false, false, true, false, true);
    data.m_nFlags2 |= 0x08 | 0x10;  // separated, drop-down part pushed
    pm->PaintPushButton(dib.dc, data);
    if (pm == &classic) {
      EXPECT_EQ(dib.At(49, 10), classic.GetColor(1007));  // sunken arrow area
      EXPECT_EQ(dib.At(59, 10), classic.GetColor(1005));
      EXPECT_EQ(dib.At(0, 10), classic.GetColor(1004));  // raised button part
      EXPECT_EQ(dib.At(48, 10), classic.GetColor(1006));
    } else {
      EXPECT_EQ(dib.At(53, 4), RGB(212, 212, 212));   // the pushed colour in the arrow area
      EXPECT_EQ(dib.At(20, 10), RGB(239, 239, 239));  // not in the button part
    }
  }
}

TEST_F(ElementPainting, RightToLeftDropDownArrowAtTheLeft) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    for (bool rtl : {false, true}) {
      TestDib dib(60, 20);
      auto data = Button(CRect(0, 0, 60, 20), L"", true, false, false, true, false, true);
      if (rtl) data.m_nFlags3 |= 2;
      pm->PaintPushButton(dib.dc, data);
      const COLORREF arrow = pm == &classic ? classic.GetColor(1010) : xp.GetColor(18);
      EXPECT_EQ(CountColor(dib, arrow, CRect(0, 0, 12, 20)), rtl ? 9 : 0) << rtl;
      EXPECT_EQ(CountColor(dib, arrow, CRect(48, 0, 60, 20)), rtl ? 0 : 9) << rtl;
    }
  }
  // A button of a window laid out right to left, or of its child, is right to left too.
  CWnd parent, child;
  ASSERT_TRUE(parent.CreateEx(WS_EX_LAYOUTRTL, L"STATIC", L"", WS_POPUP, 0, 0, 60, 20, nullptr, nullptr));
  ASSERT_TRUE(child.CreateEx(WS_EX_NOINHERITLAYOUT, L"BUTTON", L"", WS_CHILD, 0, 0, 60, 20,
                             parent.GetSafeHwnd(), nullptr));
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, L"STATIC", L"", WS_POPUP, 0, 0, 60, 20, nullptr, nullptr));
  // The drop-down arrow (9 pixels) lands at the left edge of a right-to-left button.
  auto arrowAtLeft = [&](CObject* pObject) {
    TestDib dib(60, 20);
    auto data = Button(CRect(0, 0, 60, 20), L"", true, false, false, true, false, true);
    data.m_pObject = pObject;
    classic.PaintPushButton(dib.dc, data);
    return CountColor(dib, classic.GetColor(1010), CRect(0, 0, 12, 20)) == 9;
  };
  EXPECT_TRUE(arrowAtLeft(&parent));
  EXPECT_TRUE(arrowAtLeft(&child));
  EXPECT_FALSE(arrowAtLeft(&plain));
  // Resources that read right to left turn every button.
  const int nOldLayout = g_ResourceManager->SetLangLayout(1);
  EXPECT_TRUE(arrowAtLeft(nullptr));
  g_ResourceManager->SetLangLayout(0);
  EXPECT_FALSE(arrowAtLeft(nullptr));
  g_ResourceManager->SetLangLayout(nOldLayout);
  child.DestroyWindow();
  parent.DestroyWindow();
  plain.DestroyWindow();
}

TEST_F(ElementPainting, VerticalButtonUnderlinesItsMnemonicWithAVerticalLine) {
  auto paint = [&](LPCWSTR text, TestDib& dib) {
    CSolPaintManager::PaintPushButtonData data(nullptr, false, CRect(0, 0, 24, 80), text, nullptr, true,
                                               false, false, false, true, false, false, false, 5, nullptr,
                                               false, 0, false);
    classic.PaintPushButton(dib.dc, data);
  };
  TestDib plain(24, 80), marked(24, 80);
  paint(L"Wwww", plain);
  paint(L"&Wwww", marked);
  // Only the underline differs: one column, a run as long as the "W" is wide.
  int columns = 0, longest = 0;
  for (int x = 0; x < 24; ++x) {
    int run = 0, changed = 0;
    for (int y = 0; y < 80; ++y) {
      const bool differs = plain.At(x, y) != marked.At(x, y);
      if (differs) {
        EXPECT_EQ(marked.At(x, y), classic.GetColor(18)) << x << "," << y;
      }
      run = differs ? run + 1 : 0;
      changed += differs;
      longest = std::max(longest, run);
    }
    columns += changed > 0;
  }
  EXPECT_EQ(columns, 1);
  EXPECT_GE(longest, 5);
}

TEST_F(ElementPainting, CloseGlyphOfAPushedCaptionButton) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    TestDib rest(20, 20), pushed(20, 20);
    pm->PaintCaptionButtonGlyph(rest.dc, SC_CLOSE, CRect(0, 0, 19, 19), false, false, true);
    pm->PaintCaptionButtonGlyph(pushed.dc, SC_CLOSE, CRect(0, 0, 19, 19), false, true, true);
    const COLORREF g = pm->GetColor(1010);
    // The 9 x 9 close cross at (5, 5): its top-left stroke starts on its second row.
    EXPECT_EQ(rest.At(5, 6), g);
    const int d = pm == &classic ? 1 : 0;
    EXPECT_EQ(pushed.At(5 + d, 6 + d), g);
    EXPECT_EQ(CountColor(pushed, g, CRect(0, 0, 20, 20)), CountColor(rest, g, CRect(0, 0, 20, 20)));
    if (d) {
      EXPECT_NE(pushed.At(5, 6), g);
    }
  }
}

TEST_F(ElementPainting, ChevronOfAFullyShownBarShowsOnlyTheArrow) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    for (bool fullyShown : {true, false}) {
      TestDib dib(14, 24);
      EXPECT_EQ(pm->PaintBarChevronButton(dib.dc, CRect(0, 0, 14, 24), true, fullyShown, true, false, false,
                                          nullptr, 0, false),
                1);
      // The 5 x 3 arrow has 9 pixels, the 8 x 5 chevron 20.
      EXPECT_EQ(CountColor(dib, pm->GetColor(1010), CRect(0, 0, 14, 24)), fullyShown ? 9 : 29) << fullyShown;
    }
  }
}

}  // namespace

namespace {

// A menu item 150 x 22 with a 24-pixel icon column; flags as the record's first byte.
CSolPaintManager::PaintMenuItemData MenuItem(CObject* pPopup, LPCWSTR text, bool selected, bool checked,
                                             bool enabled) {
  const CRect rc(0, 0, 150, 22);
  return CSolPaintManager::PaintMenuItemData(pPopup, rc, rc, 24, text, L"", nullptr, false, selected, checked,
                                             false, false, enabled, false, false, false, 0);
}

TEST_F(ElementPainting, XpMenuItemSelectionAndMarkBox) {
  struct Case {
    bool selected, checked;
    COLORREF corner, inside, mark;
  } cases[] = {
      {true, false, RGB(150, 150, 150), RGB(239, 239, 239), RGB(239, 239, 239)},
      {false, true, COLORREF(-1), COLORREF(-1), RGB(239, 239, 239)},
      {true, true, RGB(150, 150, 150), RGB(239, 239, 239), RGB(205, 205, 205)},
  };
  for (const auto& c : cases) {
    TestDib dib(150, 22);
    auto data = MenuItem(nullptr, L"", c.selected, c.checked, true);
    xp.PaintMenuItem(dib.dc, data);
    const COLORREF menu = xp.GetColor(2001);
    EXPECT_EQ(dib.At(0, 10), c.corner == COLORREF(-1) ? menu : c.corner);
    EXPECT_EQ(dib.At(149, 0), c.corner == COLORREF(-1) ? menu : c.corner);
    EXPECT_EQ(dib.At(80, 10), c.inside == COLORREF(-1) ? menu : c.inside);
    // The mark box: the 16 x 16 icon box at (3, 3) grown by 2, framed in the selection colour.
    if (c.checked) {
      EXPECT_EQ(dib.At(4, 4), c.mark) << c.selected;
      EXPECT_EQ(dib.At(1, 10), RGB(150, 150, 150)) << c.selected;
    } else {
      EXPECT_EQ(dib.At(4, 4), c.mark) << c.selected;  // the selection's own fill
    }
  }
}

TEST_F(ElementPainting, ClassicSelectionCoversTheIconColumnOnlyWithoutAMark) {
  const COLORREF highlight = classic.GetColor(13);
  {
    TestDib dib(150, 22);
    auto data = MenuItem(nullptr, L"", true, false, true);
    classic.PaintMenuItem(dib.dc, data);
    EXPECT_EQ(dib.At(0, 10), highlight);
    EXPECT_EQ(dib.At(23, 10), highlight);
  }
  TestDib dib(150, 22);
  auto data = MenuItem(nullptr, L"", true, true, true);
  classic.PaintMenuItem(dib.dc, data);
  EXPECT_EQ(dib.At(24, 10), classic.GetColor(1000));
  EXPECT_EQ(dib.At(25, 10), highlight);
}

TEST_F(ElementPainting, ClassicDisabledTextInBothDirections) {
  CRightToLeftPopup rtl;
  for (CObject* pPopup : {static_cast<CObject*>(nullptr), static_cast<CObject*>(&rtl)}) {
    for (bool enabled : {true, false}) {
      TestDib dib(150, 22);
      auto data = MenuItem(pPopup, L"Wgm Wgm", false, false, enabled);
      classic.PaintMenuItem(dib.dc, data);
      const CRect text(0, 0, 150, 22);
      // Left to right the system embosses (DrawState, in the system's own edge colours);
      // right to left the look draws the pair in its colours.
      const bool bRtl = pPopup != nullptr;
      const COLORREF clrLight = bRtl ? classic.GetColor(20) : ::GetSysColor(COLOR_3DHILIGHT);
      const COLORREF clrDark = bRtl ? classic.GetColor(16) : ::GetSysColor(COLOR_3DSHADOW);
      const int light = CountColor(dib, clrLight, text), dark = CountColor(dib, clrDark, text),
                plain = CountColor(dib, classic.GetColor(1010), text);
      if (enabled) {
        EXPECT_GT(plain, 10) << (pPopup != nullptr);
        EXPECT_EQ(light + dark, 0) << (pPopup != nullptr);
      } else {
        EXPECT_EQ(plain, 0) << (pPopup != nullptr);
        EXPECT_GT(light, 10) << (pPopup != nullptr);
        EXPECT_GT(dark, 10) << (pPopup != nullptr);
      }
    }
  }
}

}  // namespace

namespace {

TEST_F(ElementPainting, SelectedTopTabIsOpenAndCoversTheStripLine) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    TestDib dib(60, 24);
    // The strip line under the tabs, at y = 20.
    pm->PaintTabWindowBackground(dib.dc, CRect(0, 0, 60, 24), CRect(0, 0, 0, 0), CRect(0, 20, 60, 24), 0,
                                 false, nullptr, 0);
    EXPECT_EQ(dib.At(30, 20), pm->GetColor(20));
    pm->PaintTabItem(dib.dc, CRect(0, 0, 60, 20), true, true, true, false, false, false, false,
                     CRect(10, 0, 50, 20), 40, 20, nullptr, L"", nullptr, nullptr, 0);
    const COLORREF face = pm == &classic ? pm->GetColor(15) : pm->GetColor(2000);
    // From the top edge down through the strip line at y = 20 (the strip below is face-coloured too).
    EXPECT_EQ(Column(dib, 30, 0, 22, {{'l', pm->GetColor(20)}, {'f', face}}), "l" + std::string(21, 'f'));
    EXPECT_EQ(dib.At(49, 20), pm->GetColor(20));  // no dark edge reaches the line
    EXPECT_EQ(Row(dib, 10, 8, 51, {{'l', pm->GetColor(20)}, {'d', pm->GetColor(21)}, {'f', face}}),
              ".l" + std::string(39, 'f') + "d.");
  }
}

TEST_F(ElementPainting, UnselectedTabDrawsOnlyItsSeparator) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    TestDib dib(60, 20);
    pm->PaintTabItem(dib.dc, CRect(0, 0, 60, 20), true, true, false, false, false, false, false,
                     CRect(10, 0, 50, 20), 40, 20, nullptr, L"", nullptr, nullptr, 0);
    const COLORREF separator = pm->GetColor(pm == &classic ? 22 : 16);
    EXPECT_EQ(Column(dib, 49, 0, 20, {{'s', separator}}), ".." + std::string(16, 's') + "..");
    EXPECT_EQ(CountColor(dib, kWhite, CRect(0, 0, 60, 20)), 60 * 20 - 16);
  }
}

// A tab window whose tabs are framed buttons.
class CButtonTabs : public CObject, public CSolTabWndPaintQuery {
public:
  bool IsButtonStyle() const override { return true; }
};

TEST_F(ElementPainting, ButtonStyleTabs) {
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    TestDib dib(60, 30);
    pm->PaintTabWindowBackground(dib.dc, CRect(0, 0, 60, 30), CRect(0, 0, 0, 0), CRect(0, 24, 60, 30), 0,
                                 true, nullptr, 0);
    pm->PaintTabItem(dib.dc, CRect(0, 0, 60, 24), true, true, false, false, true, false, false,
                     CRect(10, 4, 50, 20), 40, 16, nullptr, L"", nullptr, nullptr, 0);
    // Framed in colour 16 on colour 15 (one pixel wider, two taller each way), no strip line.
    EXPECT_EQ(Row(dib, 10, 10, 51, {{'s', pm->GetColor(16)}, {'f', pm->GetColor(15)}}),
              "s" + std::string(39, 'f') + "s");
    EXPECT_EQ(Column(dib, 30, 2, 22, {{'s', pm->GetColor(16)}, {'f', pm->GetColor(15)}}),
              "s" + std::string(18, 'f') + "s");
    EXPECT_NE(dib.At(30, 24), pm->GetColor(20));
    CButtonTabs buttons;
    int first = 0, second = 0, third = 7;
    pm->GetTabItemMargins(&buttons, first, second, third);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(third, 7);
    pm->GetTabItemMargins(nullptr, first, second, third);
    EXPECT_EQ(third, 2);
  }
}

TEST_F(ElementPainting, VerticalStripScrollButtons) {
  struct Case {
    bool enabled, hot;
    int glyphPixels;  // a filled 9 x 9 arrow has 16, its outline 12
    bool framed;
  } cases[] = {{true, false, 16, false}, {false, false, 12, false}, {false, true, 12, true}};
  for (const auto& c : cases) {
    for (int kind : {-4, -5}) {
      TestDib dib(15, 15);
      classic.PaintTabStripButton(dib.dc, CRect(0, 0, 15, 15), kind, true, false, c.enabled, c.hot, false,
                                  false, nullptr, 0);
      const COLORREF glyph = classic.GetColor(c.enabled ? 18 : 16);
      EXPECT_EQ(CountColor(dib, glyph, CRect(1, 1, 14, 14)), c.glyphPixels) << kind << c.enabled << c.hot;
      EXPECT_EQ(dib.At(0, 7) == classic.GetColor(20), c.framed) << kind;
      // Up (-4) has its point at the top: the widest row lies low, at y = 3 + 5.
      const int wide = kind == -4 ? 3 + 5 : 3 + 3;
      EXPECT_EQ(dib.At(4, wide), glyph) << kind << c.enabled;
      EXPECT_EQ(dib.At(4, wide + (kind == -4 ? -1 : 1)), kWhite) << kind << c.enabled;
    }
  }
}

}  // namespace

#include "ElementSampler.h"
#include "tests/support/GdiObjectCount.h"

namespace {

// Painting every element 500 times in both looks frees every pen, brush, font and bitmap it
// makes: the process's GDI object count (GdiObjectCount, exact under Wine too) does not move,
// and the page painted afterwards comes out the same. Run by its own test entry.
TEST_F(ElementPainting, DISABLED_RepeatedPaintingKeepsTheGdiObjectCount) {
  const CSize size = element_sampler::PageSize();
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    TestDib first(size.cx, size.cy), dib(size.cx, size.cy), last(size.cx, size.cy);
    element_sampler::PaintSamples(*pm, first.dc);  // static glyphs are made once
    const unsigned long before = GdiObjectCount();
    const DWORD start = ::GetTickCount();
    for (int i = 0; i < 500; ++i) element_sampler::PaintSamples(*pm, dib.dc);
    const unsigned long after = GdiObjectCount();
    printf("look %d: 500 pages in %lu ms, GDI objects %lu before, %lu after\n", pm->GetLookId(),
           ::GetTickCount() - start, before, after);
    EXPECT_GT(before, 0u) << pm->GetLookId();
    EXPECT_EQ(after, before) << pm->GetLookId();
    element_sampler::PaintSamples(*pm, last.dc);
    ::GdiFlush();
    EXPECT_EQ(memcmp(first.bits, last.bits, size_t(size.cx) * size.cy * 4), 0) << pm->GetLookId();
  }
}

}  // namespace

namespace {

TEST_F(ElementPainting, GrippersAndCaptions) {
  {
    TestDib dib(20, 30);
    CSolPaintManager::PaintCaptionData data(nullptr, CRect(0, 0, 20, 30), CRect(0, 0, 0, 0), false, false,
                                            true, false, L"", false);
    classic.PaintGripper(dib.dc, data);
    const auto key = {std::make_pair('h', classic.GetColor(1004)),
                      std::make_pair('s', classic.GetColor(1006))};
    // Two raised lines three pixels wide and three apart, four pixels from the left.
    EXPECT_EQ(Row(dib, 10, 0, 16, key), "....h.s...h.s...");
    EXPECT_EQ(Column(dib, 4, 0, 3, key), ".hh");
  }
  // The flat look's inactive caption is filled and framed.
  TestDib dib(60, 18);
  CSolPaintManager::PaintCaptionData data(nullptr, CRect(0, 0, 60, 18), CRect(0, 0, 60, 18), false, false,
                                          false, true, L"", false);
  xp.PaintGripper(dib.dc, data);
  EXPECT_EQ(dib.At(0, 9), xp.GetColor(16));
  EXPECT_EQ(dib.At(30, 9), xp.GetColor(2000));
}

// A bar as the caption painters see it: floating in a mini frame, it may ask for its caption
// text to be cut.
class CaptionBar : public CObject, public CSolBarCaptionPaintQuery {
public:
  explicit CaptionBar(bool bCut) : m_bCut(bCut) {}
  bool IsCaptionTextCutInMiniFrame() const override { return m_bCut; }
  bool m_bCut;
};

std::vector<uint32_t> CaptionPixels(CSolPaintManager& pm, CObject* pBar, LPCWSTR lpszText) {
  TestDib dib(120, 18);
  CSolPaintManager::PaintCaptionData data(pBar, CRect(0, 0, 120, 18), CRect(4, 0, 64, 18), true, false, false,
                                          true, lpszText, false);
  pm.PaintGripper(dib.dc, data);
  ::GdiFlush();
  return std::vector<uint32_t>(dib.bits, dib.bits + 120 * 18);
}

TEST_F(ElementPainting, AFloatingCaptionIsCutToItsWidthInsteadOfEndingInAnEllipsis) {
  const CString text(L"Bookmarks of the whole book");
  CaptionBar cutting(true), keeping(false);
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    // The longest start of the text that fits the 60-pixel text rectangle in the caption font.
    TestDib probe(1, 1);
    CFont* pOld = probe.dc.SelectObject(&pm->GetFont(CSolPaintManager::FONT_SMALL_FIRST));
    int nFit = 0;
    while (nFit < text.GetLength() && probe.dc.GetTextExtent(text.GetString(), nFit + 1).cx <= 60) ++nFit;
    probe.dc.SelectObject(pOld);
    ASSERT_GT(nFit, 0);
    ASSERT_LT(nFit, text.GetLength()) << "the text must not fit";

    const auto cut = CaptionPixels(*pm, &cutting, text);
    EXPECT_EQ(cut, CaptionPixels(*pm, nullptr, text.Left(nFit))) << "the start that fits, drawn whole";
    const auto ellipsis = CaptionPixels(*pm, nullptr, text);
    EXPECT_NE(cut, ellipsis);
    EXPECT_EQ(CaptionPixels(*pm, &keeping, text), ellipsis) << "a bar that does not ask keeps the ellipsis";
  }
}

}  // namespace

namespace {

TEST_F(ElementPainting, DropDownFieldsWithoutAButton) {
  const CRect field(0, 0, 60, 20), text(2, 2, 58, 18);
  struct Case {
    bool hot, enabled;
    int left, right;  // the frame's colour ids at (x, 10); -1 untouched
    int leftX;
  } cases[] = {
      {false, true, -1, -1, 0},
      {true, true, 16, 20, 0},
      {false, false, 5, 5, 1},  // disabled: the field deflated by (1, 2)
  };
  for (const auto& c : cases) {
    TestDib dib(60, 20, RGB(9, 9, 9));
    CSolPaintManager::PaintDropDownFieldData data(nullptr, field, text, L"", DT_SINGLELINE, false, c.hot,
                                                  false, c.enabled);
    classic.PaintDropDownField(dib.dc, data);
    EXPECT_EQ(dib.At(c.leftX, 10), c.left < 0 ? RGB(9, 9, 9) : classic.GetColor(c.left))
        << c.hot << c.enabled;
    EXPECT_EQ(dib.At(59 - c.leftX, 10), c.right < 0 ? RGB(9, 9, 9) : classic.GetColor(c.right))
        << c.hot << c.enabled;
    EXPECT_EQ(dib.At(30, 10), classic.GetColor(c.enabled ? 5 : 15));
  }
  // The flat look frames a hot field in the selection frame colour, one pixel outside the text.
  TestDib dib(60, 20, RGB(9, 9, 9));
  CSolPaintManager::PaintDropDownFieldData data(nullptr, field, text, L"", DT_SINGLELINE, false, true, false,
                                                true);
  xp.PaintDropDownField(dib.dc, data);
  EXPECT_EQ(dib.At(1, 10), RGB(150, 150, 150));
  EXPECT_EQ(dib.At(30, 10), CSolPaintManagerSystem::Get().SysColor(COLOR_WINDOW));
}

}  // namespace

namespace {

const COLORREF kIcon = RGB(10, 200, 30);
const COLORREF kElementMagenta = RGB(255, 0, 255);

// A bitmap command icon of one colour whose top-left pixel is the transparent magenta.
std::unique_ptr<CSolCmdIcon> SolidIcon(int cx, int cy, COLORREF clr = kIcon) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = cx;
  info.bmiHeader.biHeight = -cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* p = nullptr;
  HBITMAP h = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  auto* bits = static_cast<uint32_t*>(p);
  const auto bgr = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); };
  for (int i = 0; i < cx * cy; ++i) bits[i] = bgr(clr);
  bits[0] = bgr(kElementMagenta);
  return std::make_unique<CSolCmdIcon>(h, kElementMagenta, nullptr, FALSE);
}

// Where the icon of the given size was drawn: its pixels from (x, y), the transparent corner
// left as it was, nothing of it one pixel past its right and bottom edges.
void ExpectIconAt(const TestDib& dib, int x, int y, int cx, int cy, COLORREF under, const char* what) {
  EXPECT_EQ(dib.At(x, y), under) << what;
  EXPECT_EQ(dib.At(x + 1, y), kIcon) << what;
  EXPECT_EQ(dib.At(x, y + 1), kIcon) << what;
  EXPECT_EQ(dib.At(x + cx - 1, y + cy - 1), kIcon) << what;
  EXPECT_NE(dib.At(x + cx, y + cy - 1), kIcon) << what;
  EXPECT_NE(dib.At(x + cx - 1, y + cy), kIcon) << what;
  EXPECT_NE(dib.At(x - 1, y + 1), kIcon) << what;
}

TEST_F(ElementPainting, IconBesideTextInBothLooks) {
  auto icon = SolidIcon(16, 12);
  const CRect rect(10, 5, 110, 35);
  struct Case {
    const char* what;
    bool xp;
    LPCWSTR text;
    UINT align;
    bool pushed, rtl;
    int x, y;
    CRect rest;
  } cases[] = {
      {"classic before the text", false, L"Abc", 0, false, false, 13, 5, {29, 5, 110, 35}},
      {"classic pushed moves (1, 1)", false, L"Abc", 0, true, false, 14, 6, {29, 5, 110, 35}},
      {"classic right to left", false, L"Abc", 0, false, true, 91, 5, {10, 5, 91, 35}},
      {"classic without text, centred", false, L"", 4, false, false, 52, 14, {10, 5, 110, 35}},
      {"xp one down and toward the text", true, L"Abc", 0, false, false, 14, 6, {29, 5, 110, 35}},
      {"xp pushed stays", true, L"Abc", 0, true, false, 14, 6, {29, 5, 110, 35}},
      {"xp right to left", true, L"Abc", 0, false, true, 90, 6, {10, 5, 91, 35}},
  };
  for (const auto& c : cases) {
    TestDib dib(120, 40);
    CRect rest;
    CSolPaintManager& pm = c.xp ? static_cast<CSolPaintManager&>(xp) : classic;
    pm.PaintMenuItemIconArea(dib.dc, true, c.text, icon.get(), rect, rest, 0, true, c.pushed, c.align, c.rtl);
    EXPECT_EQ(rest, c.rest) << c.what;
    ExpectIconAt(dib, c.x, c.y, 16, 12, kWhite, c.what);
    EXPECT_EQ(CountColor(dib, kIcon, CRect(0, 0, 120, 40)), 16 * 12 - 1) << c.what;
  }
  // No icon, or an empty one: the text keeps the whole rectangle and nothing is drawn.
  CSolCmdIcon empty;
  for (CSolCmdIcon* pIcon : {static_cast<CSolCmdIcon*>(nullptr), &empty}) {
    for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
      TestDib dib(120, 40);
      CRect rest(1, 2, 3, 4);
      pm->PaintMenuItemIconArea(dib.dc, true, L"Abc", pIcon, rect, rest, 0, false, true, 0, false);
      EXPECT_EQ(rest, rect);
      EXPECT_EQ(CountColor(dib, kWhite, CRect(0, 0, 120, 40)), 120 * 40);
    }
  }
}

TEST_F(ElementPainting, DisabledIconsInBothLooks) {
  auto icon = SolidIcon(16, 12);
  for (bool flat : {false, true}) {
    TestDib dib(40, 30);
    CRect rest;
    CSolPaintManager& pm = flat ? static_cast<CSolPaintManager&>(xp) : classic;
    pm.PaintMenuItemIconArea(dib.dc, true, L"", icon.get(), CRect(0, 0, 16, 12), rest, 0, false, false, 0,
                             false);
    // Nothing of the icon's own colour is left.
    EXPECT_EQ(CountColor(dib, kIcon, CRect(0, 0, 40, 30)), 0) << flat;
    if (flat) {
      // The flat look's shadow: every pixel the plain tint of the icon's colour, drawn at (1, 1).
      const COLORREF shadow =
          kv::toolkit::ShadowPixel(kIcon, xp.GetIconShadowColor(), xp.GetIconShadowFactor());
      EXPECT_EQ(CountColor(dib, shadow, CRect(1, 1, 17, 13)), 16 * 12 - 1);
      EXPECT_EQ(icon->GetShadowColor(), xp.GetIconShadowColor());
    } else {
      EXPECT_LT(CountColor(dib, kWhite, CRect(0, 0, 16, 12)), 16 * 12 / 2);
    }
  }
}

// A menu item 150 x 22 with a 24-pixel icon column and an icon.
CSolPaintManager::PaintMenuItemData IconItem(CSolCmdIcon* pIcon, bool selected, bool checked) {
  const CRect rc(0, 0, 150, 22);
  return CSolPaintManager::PaintMenuItemData(nullptr, rc, rc, 24, L"", L"", pIcon, false, selected, checked,
                                             false, false, true, false, false, false, 0);
}

TEST_F(ElementPainting, MenuIconBoxes) {
  struct Case {
    int cx, cy;
    CRect mark;  // the icon box grown by 2, framed sunken
    CPoint icon;
  } cases[] = {
      {16, 12, {2, 1, 22, 21}, {4, 3}},  // raised to a 16 x 16 box
      {20, 12, {0, 3, 24, 19}, {2, 5}},  // kept at 20 x 12
  };
  for (const auto& c : cases) {
    auto icon = SolidIcon(c.cx, c.cy);
    TestDib dib(150, 22);
    auto data = IconItem(icon.get(), false, true);
    classic.PaintMenuItem(dib.dc, data);
    const COLORREF dark = classic.GetColor(1006), light = classic.GetColor(1004);
    const CPoint mid = c.mark.CenterPoint();
    EXPECT_EQ(dib.At(mid.x, c.mark.top), dark) << c.cx;
    EXPECT_EQ(dib.At(c.mark.left, mid.y), dark) << c.cx;
    EXPECT_EQ(dib.At(mid.x, c.mark.bottom - 1), light) << c.cx;
    EXPECT_EQ(dib.At(c.mark.right - 1, mid.y), light) << c.cx;
    EXPECT_NE(dib.At(c.icon.x, c.icon.y), kIcon);
    EXPECT_EQ(dib.At(c.icon.x + 1, c.icon.y), kIcon) << c.cx;
    EXPECT_EQ(dib.At(c.icon.x + c.cx - 1, c.icon.y + c.cy - 1), kIcon) << c.cx;
    EXPECT_EQ(CountColor(dib, kIcon, CRect(0, 0, 150, 22)), c.cx * c.cy - 1) << c.cx;
  }
  // The flat look: the box one pixel further toward the column's start, the icon one pixel in.
  auto icon = SolidIcon(16, 12);
  TestDib dib(150, 22);
  auto data = IconItem(icon.get(), false, true);
  xp.PaintMenuItem(dib.dc, data);
  EXPECT_EQ(dib.At(1, 10), RGB(150, 150, 150));
  EXPECT_EQ(dib.At(20, 10), RGB(150, 150, 150));
  EXPECT_EQ(dib.At(5, 4), kIcon);
  EXPECT_EQ(dib.At(19, 15), kIcon);
  EXPECT_EQ(dib.At(2, 10), RGB(239, 239, 239));
}

TEST_F(ElementPainting, ClassicSelectedIconItemStartsAfterTheColumn) {
  auto icon = SolidIcon(16, 16);
  TestDib dib(150, 22);
  auto data = IconItem(icon.get(), true, false);
  classic.PaintMenuItem(dib.dc, data);
  EXPECT_EQ(dib.At(24, 10), classic.GetColor(1000));
  EXPECT_EQ(dib.At(25, 10), classic.GetColor(13));
  // A selected command stands out as a raised button around its icon.
  EXPECT_EQ(dib.At(2, 10), classic.GetColor(1004));
  EXPECT_EQ(dib.At(21, 10), classic.GetColor(1006));
  EXPECT_EQ(dib.At(10, 10), kIcon);
}

TEST_F(ElementPainting, CheckColumnCheckBoxAndIcon) {
  auto icon = SolidIcon(16, 16);
  TestDib dib(150, 22);
  auto data = IconItem(icon.get(), false, false);
  data.m_nIconWidth = 44;
  data.m_nFlags2 |= 0x30;  // a narrow check column with its check box
  classic.PaintMenuItem(dib.dc, data);
  // The check box: a square at the item's edge, framed sunken, the check mark inside.
  EXPECT_EQ(dib.At(1, 10), classic.GetColor(1006));
  EXPECT_EQ(dib.At(10, 1), classic.GetColor(1006));
  EXPECT_EQ(dib.At(20, 10), classic.GetColor(1004));
  EXPECT_GT(CountColor(dib, classic.GetColor(1010), CRect(2, 2, 20, 20)), 5);
  // The icon moves toward the text by 44/2 + (44/2 - 16)/2 - 2 = 23.
  EXPECT_EQ(dib.At(24, 3), kIcon);
  EXPECT_NE(dib.At(22, 4), kIcon);
  EXPECT_EQ(dib.At(38, 18), kIcon);
}

TEST_F(ElementPainting, ButtonIcons) {
  auto icon = SolidIcon(16, 12);
  struct Case {
    const char* what;
    bool xp;
    LPCWSTR text;
    bool pushed;
    int x, y;
  } cases[] = {
      {"classic alone, centred", false, L"", false, 22, 6},
      {"classic pushed", false, L"", true, 23, 7},
      {"classic before its text", false, L"Ab", false, 3, 6},
      {"xp alone", true, L"", false, 23, 7},
      {"xp pushed stays", true, L"", true, 23, 7},
  };
  for (const auto& c : cases) {
    TestDib dib(60, 24);
    CSolPaintManager::PaintPushButtonData data(nullptr, true, CRect(0, 0, 60, 24), c.text, icon.get(), false,
                                               false, c.pushed, false, true, true, false, false, 5, nullptr,
                                               false, 0, false);
    CSolPaintManager& pm = c.xp ? static_cast<CSolPaintManager&>(xp) : classic;
    pm.PaintPushButton(dib.dc, data);
    EXPECT_EQ(dib.At(c.x + 1, c.y), kIcon) << c.what;
    EXPECT_EQ(dib.At(c.x + 15, c.y + 11), kIcon) << c.what;
    EXPECT_EQ(CountColor(dib, kIcon, CRect(0, 0, 60, 24)), 16 * 12 - 1) << c.what;
  }
}

TEST_F(ElementPainting, TabIcons) {
  auto icon = SolidIcon(16, 12);
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    const int d = pm == &xp ? 1 : 0;  // the flat look's icons sit one pixel further in
    // Room for the text: the icon at the start, the text after it.
    {
      TestDib dib(60, 20);
      pm->PaintTabItem(dib.dc, CRect(0, 0, 60, 20), true, true, false, false, false, false, false,
                       CRect(10, 0, 50, 20), 40, 20, nullptr, L"WW", icon.get(), nullptr, 0);
      ExpectIconAt(dib, 12 + d, 3 + d, 16, 12, kWhite, "wide");
      EXPECT_LT(CountColor(dib, kWhite, CRect(31, 2, 48, 18)), 17 * 16);
    }
    // Too narrow: the icon alone, in the middle, and no text.
    TestDib dib(60, 20);
    pm->PaintTabItem(dib.dc, CRect(0, 0, 60, 20), true, true, false, false, false, false, false,
                     CRect(10, 0, 40, 20), 30, 20, nullptr, L"WW", icon.get(), nullptr, 0);
    ExpectIconAt(dib, 16 + d, 3 + d, 16, 12, kWhite, "narrow");
    EXPECT_EQ(CountColor(dib, kWhite, CRect(33, 0, 39, 20)), 6 * 20);
    EXPECT_EQ(CountColor(dib, kWhite, CRect(10, 0, 16, 20)), 6 * 20);
  }
}

TEST_F(ElementPainting, IconTextItems) {
  auto icon = SolidIcon(16, 12);
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    const bool flat = pm == &xp;
    SolIconTextItemData d;
    d.m_pIcon = icon.get();
    d.m_rcItem = CRect(0, 0, 100, 20);
    d.m_rcIcon = CRect(4, 4, 20, 16);
    d.m_rcText = CRect(24, 2, 96, 18);
    d.m_lpszText = L"Item";
    // A drop marker draws nothing unless the item is selected too.
    d.m_nFlags = 0x80;
    {
      TestDib dib(100, 20);
      pm->PaintIconTextItem(dib.dc, d);
      EXPECT_EQ(CountColor(dib, kWhite, CRect(0, 0, 100, 20)), 100 * 20) << flat;
    }
    d.m_nFlags = 0x90;
    {
      TestDib dib(100, 20);
      pm->PaintIconTextItem(dib.dc, d);
      EXPECT_EQ(dib.At(22, 10), pm->GetColor(21)) << flat;
      EXPECT_EQ(dib.At(50, 10), pm->GetColor(24)) << flat;
      EXPECT_EQ(dib.At(10, 10), kWhite) << flat;
    }
    // Hot, asking for the missing hot icon: the normal one stands in, on the hot fill.
    d.m_nFlags = 0x41;
    TestDib dib(100, 20);
    pm->PaintIconTextItem(dib.dc, d);
    EXPECT_EQ(dib.At(5, 4), kIcon) << flat;
    EXPECT_EQ(dib.At(3, 10), pm->GetColor(flat ? 1001 : 16)) << flat;
    EXPECT_EQ(dib.At(2, 10), pm->GetColor(flat ? 2004 : 15)) << flat;
    EXPECT_EQ(dib.At(21, 10), pm->GetColor(flat ? 2004 : 21)) << flat;
    EXPECT_LT(CountColor(dib, kWhite, d.m_rcText), d.m_rcText.Width() * d.m_rcText.Height()) << flat;
  }
}

}  // namespace

namespace {

// The pixels of one colour in the DIB, as positions.
std::vector<std::pair<int, int>> PixelsOf(const TestDib& dib, COLORREF clr) {
  std::vector<std::pair<int, int>> v;
  for (int y = 0; y < dib.cy; ++y)
    for (int x = 0; x < dib.cx; ++x)
      if (dib.At(x, y) == clr) v.emplace_back(x, y);
  return v;
}

int GlyphPixelCount(const CSolPaintManagerGlyph& g) {
  int n = 0;
  for (int y = 0; y < g.GetHeight(); ++y)
    for (int x = 0; x < g.GetWidth(); ++x) n += g.GetColorIndex(x, y) != 0;
  return n;
}

TEST_F(ElementPainting, DockingCaptionButtons) {
  const CSolPaintManagerSystem& sys = CSolPaintManagerSystem::Get();
  const COLORREF black = RGB(0, 0, 0);
  for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
    const bool flat = pm == &xp;
    // An 11 x 11 button puts its glyph where a 10 x 10 one does; the close cross of kind 1
    // is the smaller one (21), or the thin one (16) on an active flat caption.
    std::vector<std::pair<int, int>> glyphs[2];
    const CRect rects[2] = {CRect(2, 2, 13, 13), CRect(3, 3, 13, 13)};
    for (int i = 0; i < 2; ++i) {
      TestDib dib(20, 20);
      CSolPaintManager::PaintNcAreaButtonData data(nullptr, rects[i], 1, true, false, true, true, false,
                                                   false);
      pm->PaintDockingCaptionButton(dib.dc, data);
      glyphs[i] = PixelsOf(dib, black);
      if (!flat) {
        // Hot: the outer frame face and dark shadow, the raised one inside it.
        EXPECT_EQ(dib.At(1, 7), sys.SysColor(COLOR_BTNFACE)) << i;
        EXPECT_EQ(dib.At(13, 7), sys.SysColor(COLOR_3DDKSHADOW)) << i;
        EXPECT_EQ(dib.At(2, 7), sys.SysColor(COLOR_BTNHIGHLIGHT)) << i;
        EXPECT_EQ(dib.At(12, 7), sys.SysColor(COLOR_BTNSHADOW)) << i;
      } else {
        EXPECT_EQ(dib.At(rects[i].left - 1, 7), RGB(150, 150, 150)) << i;
        EXPECT_EQ(dib.At(rects[i].left, 7), RGB(239, 239, 239)) << i;
      }
    }
    EXPECT_EQ(glyphs[0], glyphs[1]) << flat;
    EXPECT_EQ(int(glyphs[0].size()), GlyphPixelCount(*SolGetToolkitGlyphs().Get(flat ? 16 : 21))) << flat;
  }
  // Classic pushed: sunken, the glyph one pixel right and down.
  TestDib rest(20, 20), pushed(20, 20);
  CSolPaintManager::PaintNcAreaButtonData a(nullptr, CRect(3, 3, 13, 13), 9, false, false, true, false, false,
                                            false);
  CSolPaintManager::PaintNcAreaButtonData b(nullptr, CRect(3, 3, 13, 13), 9, false, true, true, false, false,
                                            false);
  classic.PaintDockingCaptionButton(rest.dc, a);
  classic.PaintDockingCaptionButton(pushed.dc, b);
  auto moved = PixelsOf(rest, black);
  for (auto& p : moved) p = {p.first + 1, p.second + 1};
  EXPECT_FALSE(moved.empty());
  EXPECT_EQ(PixelsOf(pushed, black), moved);
  EXPECT_EQ(pushed.At(1, 7), sys.SysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(pushed.At(13, 7), sys.SysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(ElementPainting, SubmenuArrowAsAGlyph) {
  const kv::toolkit::ToolkitGlyphSet& glyphs = SolGetToolkitGlyphs();
  for (bool split : {false, true}) {
    for (CSolPaintManager* pm : {&classic, static_cast<CSolPaintManager*>(&xp)}) {
      TestDib dib(150, 22);
      CSolPaintManager::PaintMenuItemData data(nullptr, CRect(0, 0, 150, 22), CRect(0, 0, 150, 22), 24, L"",
                                               L"", nullptr, true, true, false, false, false, true, false,
                                               false, false, 0);
      data.m_nFlags2 |= 0x04 | (split ? 0x08 : 0);
      pm->PaintMenuItem(dib.dc, data);
      const COLORREF clr = pm->GetColor(pm == &classic ? 14 : 1010);
      // The 12 x 16 arrow centred in the 16-pixel column at the right (131 to 147, 3 to 19).
      EXPECT_EQ(CountColor(dib, clr, CRect(131, 3, 147, 19)),
                GlyphPixelCount(split ? glyphs.MenuArrowWithLine() : glyphs.MenuArrow()))
          << split << (pm == &xp);
      EXPECT_EQ(CountColor(dib, clr, CRect(0, 0, 131, 22)), 0) << split << (pm == &xp);
    }
  }
}

// A look whose windows paint their own background, in red.
class CCustomBackgroundLook : public CSolPaintManager {
public:
  BOOL PaintCustomBackground(CWnd*, LPARAM) override { return TRUE; }
  BOOL EraseWindowBackground(BOOL, CDC& dc, CWnd*, LPARAM) override {
    dc.FillSolidRect(0, 0, 60, 40, RGB(255, 0, 0));
    return TRUE;
  }
};

TEST_F(ElementPainting, DatePickerClientAreaWithAWindowsOwnBackground) {
  CCustomBackgroundLook look;
  look.OnSysColorChange();
  CWnd parent, child;
  ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"", WS_POPUP, 0, 0, 60, 40, nullptr, nullptr));
  ASSERT_TRUE(child.CreateEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, parent.GetSafeHwnd(),
                             nullptr));
  TestDib dib(60, 40);
  look.PaintDatePickerClientArea(dib.dc, CRect(0, 0, 60, 40), CRect(40, 0, 60, 40), &parent, 0);
  EXPECT_EQ(dib.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(dib.At(15, 15), kWhite);  // the child's area is left to the child
  EXPECT_EQ(dib.At(50, 20), look.GetColor(5));
  // Any other object: the plain fill.
  TestDib plain(60, 40);
  look.PaintDatePickerClientArea(plain.dc, CRect(0, 0, 60, 40), CRect(40, 0, 60, 40), nullptr, 0);
  EXPECT_EQ(plain.At(15, 15), look.GetColor(1000));
  child.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
