// Tab windows: the background with the content-border strip, the tab items and the strip's
// buttons. Both looks share the drawing routines and differ only in the colours they pass.
#include <algorithm>

#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerElementsShared.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/paint/CSolPopupMenuPaintQuery.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"

using namespace kv::toolkit::paint;

namespace {

// The strip buttons' glyphs in the toolkit's set: filled triangles when enabled, outlined
// ones when not (17 to 20, turned like 2 to 5), the question mark and the large cross, and
// the 7 x 7 bar-and-triangle pictures of the list, first and last buttons.
const CSolPaintManagerGlyph* StripButtonGlyph(int nKind, bool bHorizontal, bool bEnabled) {
  // Returns the picture for a button kind, or null for an unknown kind. The result points into the
  // glyph set or into the statics below, so the caller must not free it.
  const kv::toolkit::ToolkitGlyphSet& glyphs = SolGetToolkitGlyphs();
  // The turned copies are built on the first call and kept, because the function hands out
  // pointers into them; as plain locals they would be gone on return. Only three are needed: the
  // vertical first button uses glyph 49 as it is.
  static const TurnedGlyph firstLeft(*glyphs.Get(49), 270), lastRight(*glyphs.Get(49), 90),
      lastDown(*glyphs.Get(49), 180);
  // Only the arrow kinds -4 and -5 have a separate disabled picture; the other kinds keep one
  // shape and show their state by colour alone.
  auto arrow = [&](int filled, int outlined) { return glyphs.Get(bEnabled ? filled : outlined); };
  switch (nKind) {
    case -4:
      return bHorizontal ? arrow(4, 19) : arrow(2, 17);
    case -5:
      return bHorizontal ? arrow(5, 20) : arrow(3, 18);
    case -6:
      return glyphs.Get(9);
    case -7:
      return glyphs.Get(1);
    case -8:
      return glyphs.Get(45);
    case -9:
      return bHorizontal ? &firstLeft.glyph : glyphs.Get(49);
    case -10:
      return bHorizontal ? &lastRight.glyph : &lastDown.glyph;
    default:
      return nullptr;
  }
}

}  // namespace

// The first two margins are always overwritten, but the third is both input and output: with a
// button-style window it is left alone, so the caller must have set it beforehand. A null window,
// or one without the query interface, counts as not button-style.
void CSolPaintManager::GetTabItemMargins(CObject* pTabWnd, int& nFirst, int& nSecond, int& nThird) {
  nFirst = 4;
  nSecond = 2;
  // Button-style windows keep the caller's third margin.
  const auto* pQuery = dynamic_cast<const CSolTabWndPaintQuery*>(pTabWnd);
  if (!pQuery || !pQuery->IsButtonStyle()) nThird = 2;
}

// Paints from back to front: the whole client area, the strip over it, then a one-pixel line
// inside the strip. The orientation picks the edge of the line: 0 top, 1 bottom, 2 left, 3 right,
// and another value draws no line. With a border from y 20 to 24, orientation 0 colours row 20 and
// orientation 1 row 23.
void CSolPaintManager::DrawTabWindowBackground(CDC& dc, const CRect& rcClient, const CRect& rcBorder,
                                               DWORD dwOrientation, bool bButtonStyle, COLORREF clrWindow,
                                               COLORREF clrStrip, COLORREF clrLine) {
  FillRect(dc, rcClient, clrWindow);
  // Button-style windows have neither strip nor line, so rcBorder, clrStrip and clrLine have no
  // effect for them.
  if (bButtonStyle) return;
  FillRect(dc, rcBorder, clrStrip);
  const CRect& b = rcBorder;
  switch (dwOrientation) {
    case 0:
      FillRect(dc, CRect(b.left, b.top, b.right, b.top + 1), clrLine);
      break;
    case 1:
      FillRect(dc, CRect(b.left, b.bottom - 1, b.right, b.bottom), clrLine);
      break;
    case 2:
      FillRect(dc, CRect(b.left, b.top, b.left + 1, b.bottom), clrLine);
      break;
    case 3:
      FillRect(dc, CRect(b.right - 1, b.top, b.right, b.bottom), clrLine);
      break;
  }
}

// The line takes colour 20 where it lies on the top or left edge (orientations 0 and 2) and 21 on
// the bottom or right one. These are the two colours PaintTabStripButton uses as light and dark.
void CSolPaintManager::PaintTabWindowBackground(CDC& dc, const CRect& rcClient, const CRect&,
                                                const CRect& rcContentBorder, DWORD dwOrientation,
                                                bool bButtonStyle, CObject* pObject, LPARAM lParam) {
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  DrawTabWindowBackground(dc, rcClient, rcContentBorder, dwOrientation, bButtonStyle,
                          color(bButtonStyle ? 15 : 16), color(15),
                          color(dwOrientation == 0 || dwOrientation == 2 ? 20 : 21));
}

void CSolPaintManagerXP::PaintTabWindowBackground(CDC& dc, const CRect& rcClient, const CRect&,
                                                  const CRect& rcContentBorder, DWORD dwOrientation,
                                                  bool bButtonStyle, CObject* pObject, LPARAM lParam) {
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  // Above 8 bits per pixel the window colour differs from the strip's; at 8 or below both are
  // colour 2000, and only the line sets the strip apart.
  const bool bHighColor = CSolPaintManagerSystem::Get().DisplayBitsPerPixel() > 8;
  DrawTabWindowBackground(dc, rcClient, rcContentBorder, dwOrientation, bButtonStyle,
                          color(bHighColor ? 2001 : 2000), color(2000),
                          color(dwOrientation == 0 || dwOrientation == 2 ? 20 : 16));
}

// Draws the glyph first and the frame last, so that the frame stays on top where the two meet. An
// unknown kind has no glyph but still gets its frame when hot or pushed, and an idle button has no
// frame at all.
void CSolPaintManager::DrawTabStripButton(CDC& dc, const CRect& rect, int nKind, bool bHorizontal,
                                          bool bEnabled, bool bHot, bool bPushed, COLORREF clrGlyph,
                                          COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (rect.IsRectEmpty()) return;
  if (const CSolPaintManagerGlyph* pGlyph = StripButtonGlyph(nKind, bHorizontal, bEnabled)) {
    const COLORREF colors[2] = {0, clrGlyph};
    PaintGlyph(dc, rect, *pGlyph, colors);
  }
  if (bHot || bPushed) Frame3d(dc, rect, clrTopLeft, clrBottomRight);
}

// Pushing swaps the light and dark edges, which makes the raised frame look sunken. A disabled
// button takes glyph colour 16 in place of 18.
void CSolPaintManager::PaintTabStripButton(CDC& dc, const CRect& rect, int nKind, bool, bool bHorizontal,
                                           bool bEnabled, bool bHot, bool bPushed, bool, CObject* pObject,
                                           LPARAM lParam) {
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  const COLORREF light = color(20), dark = color(21);
  DrawTabStripButton(dc, rect, nKind, bHorizontal, bEnabled, bHot, bPushed, color(bEnabled ? 18 : 16),
                     bPushed ? dark : light, bPushed ? light : dark);
}

void CSolPaintManager::PaintTabItem(CDC& dc, const CRect& rcItemsArea, bool bTopLeft, bool bHorizontal,
                                    bool bSelected, bool bCentredText, bool bButtonStyle,
                                    bool bCentreLoneIcon, bool bReversedVertical, const CRect& rcItem,
                                    int nItemWidth, int nItemHeight, CFont* pFont, LPCWSTR lpszText,
                                    CSolCmdIcon* pIcon, CObject* pObject, LPARAM lParam) {
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  const bool b = bButtonStyle;
  // The values follow the member order of TabItemColors, so a change of order there must be
  // repeated here and in the XP version. For button-style tabs the last three entries are all
  // colour 16, which leaves their frame flat.
  TabItemColors colors{color(bSelected || b ? 18 : 20), color(15), color(b ? 16 : 20), color(b ? 16 : 21),
                       color(b ? 16 : 22)};
  DrawTabItem(dc, rcItemsArea, bTopLeft, bHorizontal, bSelected, bCentredText, bButtonStyle, bCentreLoneIcon,
              bReversedVertical, rcItem, nItemWidth, nItemHeight, pFont, lpszText, pIcon, colors);
}

void CSolPaintManagerXP::PaintTabItem(CDC& dc, const CRect& rcItemsArea, bool bTopLeft, bool bHorizontal,
                                      bool bSelected, bool bCentredText, bool bButtonStyle,
                                      bool bCentreLoneIcon, bool bReversedVertical, const CRect& rcItem,
                                      int nItemWidth, int nItemHeight, CFont* pFont, LPCWSTR lpszText,
                                      CSolCmdIcon* pIcon, CObject* pObject, LPARAM lParam) {
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  const bool b = bButtonStyle;
  // Differs from the base look in three entries: unselected text is 16 rather than 20, the face is
  // 2000 unless button-style, and the last entry is 16 in both styles.
  TabItemColors colors{color(bSelected || b ? 18 : 16), color(b ? 15 : 2000), color(b ? 16 : 20),
                       color(b ? 16 : 21), color(16)};
  DrawTabItem(dc, rcItemsArea, bTopLeft, bHorizontal, bSelected, bCentredText, bButtonStyle, bCentreLoneIcon,
              bReversedVertical, rcItem, nItemWidth, nItemHeight, pFont, lpszText, pIcon, colors);
}

// Draws the tab's body, then its icon, then its text. The body works on a grown copy of the item
// rectangle, while icon and text are laid out from the untouched rcItem, so selecting a tab does
// not move its content.
void CSolPaintManager::DrawTabItem(CDC& dc, const CRect&, bool bTopLeft, bool bHorizontal, bool bSelected,
                                   bool bCentredText, bool bButtonStyle, bool bCentreLoneIcon,
                                   bool bReversedVertical, const CRect& rcItem, int nItemWidth,
                                   int nItemHeight, CFont* pFont, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                                   const TabItemColors& c) {
  if (rcItem.IsRectEmpty()) return;
  CRect s = rcItem;
  if (bButtonStyle) {
    if (bHorizontal) {
      // The extra pixel along the strip reaches into the first column of a tab that starts at
      // rcItem.right. A 50 x 20 item is painted as 51 x 24.
      s.right += 1;
      s.InflateRect(0, 2);
    } else {
      s.bottom += 1;
      s.InflateRect(2, 0);
    }
    FillRect(dc, s, c.face);
    Frame3d(dc, s, c.light, c.dark);
  } else if (bSelected) {
    // A selected tab is outlined on three sides and left open towards the content. For a top tab
    // the side without a line is the bottom: item (10, 2, 60, 22) grows to (9, 2, 60, 23), and its
    // face fills (10, 3, 59, 23), covering row 22 below the item.
    if (bHorizontal && bTopLeft) {  // top
      s.left -= 1;
      s.bottom += 1;
      Line(dc, s.left, s.bottom, s.left, s.top, c.light);
      Line(dc, s.left, s.top, s.right, s.top, c.light);
      Line(dc, s.right - 1, s.top, s.right - 1, s.bottom - 1, c.dark);
      s.DeflateRect(1, 1, 1, 0);
    } else if (bHorizontal) {  // bottom
      s.left -= 1;
      s.top -= 1;
      Line(dc, s.left, s.top - 1, s.left, s.bottom, c.light);
      Line(dc, s.left, s.bottom - 1, s.right - 1, s.bottom - 1, c.dark);
      Line(dc, s.right - 1, s.bottom - 1, s.right - 1, s.top - 1, c.dark);
      // The top side is not deflated, so the face runs through to the content above a bottom tab.
      s.DeflateRect(1, 0, 1, 1);
    } else if (bTopLeft) {  // left
      s.right += 1;
      s.top -= 1;
      Line(dc, s.right - 1, s.top, s.left, s.top, c.light);
      Line(dc, s.left, s.top, s.left, s.bottom, c.light);
      Line(dc, s.left, s.bottom - 1, s.right - 1, s.bottom - 1, c.dark);
      // The right side stays open here, as the content lies to the right of a left tab.
      s.DeflateRect(1, 1, 0, 1);
    } else {  // right
      s.left -= 1;
      s.top -= 1;
      Line(dc, s.left, s.top, s.right, s.top, c.light);
      Line(dc, s.right - 1, s.top, s.right - 1, s.bottom - 1, c.dark);
      Line(dc, s.right - 1, s.bottom - 1, s.left, s.bottom - 1, c.dark);
      // The left side stays open here, as the content lies to the left of a right tab.
      s.DeflateRect(0, 1, 1, 1);
    }
    // Each branch has shrunk s past the lines it drew, so the face does not paint over them.
    FillRect(dc, s, c.face);
  } else if (bHorizontal) {
    // An unselected tab gets no face, so the strip's background shows through. Its separator is
    // one pixel wide at the trailing edge and stops 2 pixels short of both ends: 16 pixels long on
    // a tab 20 high.
    FillRect(dc, CRect(s.right - 1, s.top + 2, s.right, s.bottom - 2), c.separator);
  } else {
    FillRect(dc, CRect(s.left + 2, s.bottom - 1, s.right - 2, s.bottom), c.separator);
  }

  // Content: the icon at the start, centred across the strip, and the text after it.
  CRect content = rcItem;
  content.DeflateRect(2, 2);
  // A missing or empty icon is given size 0 x 0, so the layout below needs no separate path for
  // it.
  const bool bIcon = pIcon && !pIcon->IsEmpty();
  const CSize icon = bIcon ? pIcon->GetSize() : CSize(0, 0);
  CRect rcIcon(content.TopLeft(), icon);
  if (bHorizontal)
    rcIcon.OffsetRect(0, (content.Height() - icon.cy) / 2);
  else
    rcIcon.OffsetRect((content.Width() - icon.cx) / 2, 0);
  // The clamps move the start of the rectangle inwards but only ever push its end outwards. With
  // content from 2 to 48 and a 16-pixel icon, left goes from 2 to 3 and right from 18 to 47.
  rcIcon.left = std::max(rcIcon.left, content.left + 1);
  rcIcon.top = std::max(rcIcon.top, content.top + 1);
  rcIcon.right = std::max(rcIcon.right, content.right - 1);
  rcIcon.bottom = std::max(rcIcon.bottom, content.bottom - 1);
  // The text starts 3 pixels after the icon, or at the content's edge when there is no icon.
  CRect t = content;
  if (bHorizontal)
    t.left += bIcon ? icon.cx + 3 : 0;
  else
    t.top += bIcon ? icon.cy + 3 : 0;
  // Vertical text gets 6 more pixels across the strip, on the left when reversed and on the right
  // otherwise.
  if (!bHorizontal) {
    if (bReversedVertical)
      t.left = content.left - 6;
    else
      t.right = t.left + content.Width() + 6;
  }
  // The text needs at least 16 pixels along the strip, or the icon's length if that is greater.
  // With a 16-pixel icon, an item 50 wide leaves 27 and shows its text; one 34 wide leaves 11 and
  // does not.
  const bool bRoom = bHorizontal ? t.Width() >= std::max(16, int(icon.cx))
                                 : content.bottom - t.top >= std::max(16, int(icon.cy));
  // Button-style tabs keep the icon at the start unless bCentreLoneIcon is set.
  if (!bRoom && (!bButtonStyle || bCentreLoneIcon)) {
    // A tab too narrow for its text shows the icon alone, in the middle.
    if (bHorizontal) {
      rcIcon.left = content.left + (content.Width() - icon.cx) / 2;
      rcIcon.right = rcIcon.left + icon.cx;
    } else {
      rcIcon.top = content.top + (content.Height() - icon.cy) / 2;
      rcIcon.bottom = rcIcon.top + icon.cy;
    }
  }
  // Skips an icon that its rectangle cannot hold along the strip. With content from 2 to 12 and a
  // 16-pixel icon, the clamps leave 3 to 18, one pixel too few; the centring above makes it -1 to
  // 15, which passes.
  if (bIcon && (bHorizontal ? rcIcon.Width() >= icon.cx : rcIcon.Height() >= icon.cy)) {
    // The text rectangle is already fixed, so this shift moves the icon only.
    rcIcon.OffsetRect(-4, -1);
    CRect rest;
    PaintMenuItemIconArea(dc, true, lpszText, pIcon, rcIcon, rest, 0, true, false, 0, false);
  }
  const CString text(lpszText ? lpszText : L"");
  if (!bRoom || text.IsEmpty()) return;
  // This must stay a named local: an unnamed temporary would be destroyed at the end of its
  // statement, before the text is drawn.
  SavedText saved(dc, pFont ? HFONT(*pFont) : HFONT(GetFont(FONT_NORMAL)), c.text);
  if (bHorizontal) {
    dc.DrawText(text, &t, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | (bCentredText ? DT_CENTER : 0));
    return;
  }
  // Must come before the centre is taken, since the shifted rectangle supplies both the text's x
  // and its clipping area. The shift is half the item's height, rightwards when reversed and
  // leftwards otherwise.
  t.OffsetRect(bReversedVertical ? nItemHeight / 2 : -nItemHeight / 2, 0);
  // The alignment belongs to the device context and would affect the caller's later text, so it is
  // put back after the output.
  const UINT nOldAlign = dc.SetTextAlign(TA_BASELINE | (bCentredText ? TA_CENTER : 0));
  const CPoint centre = t.CenterPoint();
  // Text that is not centred starts 4 pixels from an end: from the top normally, or nItemWidth - 4
  // below the top when reversed.
  const int y = bCentredText ? centre.y : (bReversedVertical ? t.top + nItemWidth - 4 : t.top + 4);
  dc.ExtTextOut(centre.x, y, ETO_CLIPPED, &t, text, nullptr);
  dc.SetTextAlign(nOldAlign);
}
