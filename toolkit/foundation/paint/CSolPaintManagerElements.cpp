// The classic look's painting of glyphs, borders, dividers, grips, the pane family, bar
// decorations and the date picker's parts. Every painter leaves the DC's objects, colours
// and modes as it found them and frees what it made; a rectangle that is empty, inverted or
// outside the DC's clip area draws nothing.
#include <algorithm>
#include <utility>

#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerElementsShared.h"
#include "toolkit/foundation/paint/CSolPaintManagerIconText.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/paint/CSolPopupMenuPaintQuery.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

using namespace kv::toolkit::paint;

namespace kv::toolkit::paint {

// Paints the classic look's small elements with a few shared helpers, plus one caption button of
// the XP look. A typical painter rejects an empty or clipped rectangle, asks GetColor for its
// colours with the caller's object and parameter, and draws from the back forward, so the order of
// fills, frames, glyphs and text decides what stays visible. Text goes through MakeIconTitleFont
// and SavedText, glyphs through PaintGlyph, and the date picker's button and the combo arrow
// through PaintPushButton. State arrives as flag bits whose meaning differs from one data
// structure to the next.
bool IsDrawable(CDC& dc, const CRect& rect) { return !rect.IsRectEmpty() && dc.RectVisible(&rect); }

// IsRectEmpty is also true for inverted rectangles, so strips that turn inside out in a very small
// area are dropped here and callers need not test for them.
void FillRect(CDC& dc, const CRect& rect, COLORREF clr) {
  if (rect.IsRectEmpty()) return;
  dc.FillSolidRect(&rect, clr);
}

void Frame(CDC& dc, const CRect& rect, COLORREF clr) {
  if (rect.IsRectEmpty()) return;
  dc.Draw3dRect(&rect, clr, clr);
}

// Draws a ring one pixel wide inside the rectangle and leaves the middle alone. The top right and
// bottom left corner pixels take the second colour.
void Frame3d(CDC& dc, const CRect& rect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (rect.IsRectEmpty()) return;
  dc.Draw3dRect(&rect, clrTopLeft, clrBottomRight);
}

// LineTo leaves out the end point, so a line from x 0 to x 10 covers pixels 0 to 9. The old pen
// goes back before the new one is destroyed, because GDI does not delete an object that is still
// selected.
void Line(CDC& dc, int x1, int y1, int x2, int y2, COLORREF clr) {
  CPen pen;
  if (!pen.CreatePen(PS_SOLID, 1, clr)) return;
  CPen* pOld = dc.SelectObject(&pen);
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
  dc.SelectObject(pOld);
}

// Declare the font before this object: locals are destroyed in reverse order, so the destructor
// then takes the font out of the DC before the font itself is deleted. With a null font the DC
// keeps its own, and m_hOldFont stays null so that nothing is put back.
SavedText::SavedText(CDC& dc, HFONT hFont, COLORREF clrText)
    : m_dc(dc), m_hOldFont(hFont ? ::SelectObject(dc.GetSafeHdc(), hFont) : nullptr) {
  m_clrOld = dc.SetTextColor(clrText);
  m_nOldMode = dc.SetBkMode(TRANSPARENT);
}

SavedText::~SavedText() {
  m_dc.SetBkMode(m_nOldMode);
  m_dc.SetTextColor(m_clrOld);
  if (m_hOldFont) ::SelectObject(m_dc.GetSafeHdc(), m_hOldFont);
}

// Starts from the system's icon title font, or Tahoma at -11 if that cannot be read, then
// overrides the weight always and the face and height only when given. A positive height means the
// cell height, a negative one the character height. The face name must fit LF_FACESIZE, its ending
// null included.
bool MakeIconTitleFont(CFont& font, LONG nWeight, LPCWSTR lpszFace, LONG nHeight) {
  LOGFONTW lf = {};
  if (!::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0)) {
    lf.lfHeight = -11;
    wcscpy_s(lf.lfFaceName, L"Tahoma");
  }
  lf.lfWeight = nWeight;
  if (lpszFace) wcscpy_s(lf.lfFaceName, lpszFace);
  if (nHeight) lf.lfHeight = nHeight;
  return font.CreateFontIndirect(&lf) != FALSE;
}

// Turns a copy, because the source glyph is a const reference that may be shared. If the copy
// fails, nothing is rotated.
TurnedGlyph::TurnedGlyph(const CSolPaintManagerGlyph& source, int degrees) {
  if (glyph.CopyFrom(source)) glyph.Rotate(degrees);
}

// The filled 9 x 9 triangles of the toolkit's set: 4 left, 5 right, 2 up, 3 down.
const CSolPaintManagerGlyph& ScrollArrowGlyph(int nDirection) {
  // Indexed by direction: 0 left, 1 right, 2 up, 3 down. A number outside that range is drawn as
  // down.
  static const int kNumbers[4] = {4, 5, 2, 3};
  return *SolGetToolkitGlyphs().Get(kNumbers[nDirection >= 0 && nDirection < 4 ? nDirection : 3]);
}

const CSolPaintManagerGlyph& DropDownGlyph() { return SolGetToolkitGlyphs().DropDownArrow(); }

const CSolPaintManagerGlyph& ExpandGlyphDown() { return SolGetToolkitGlyphs().ExpandChevronDown(); }

// The tool bar's expand glyph: a chevron over a down arrow.
const CSolPaintManagerGlyph& BarExpandGlyph() { return *SolGetToolkitGlyphs().Get(46); }

void DrawCentredText(CDC& dc, const CRect& area, LPCWSTR lpszText, COLORREF clrText) {
  if (!lpszText || !*lpszText || area.IsRectEmpty()) return;
  CFont font;
  if (!MakeIconTitleFont(font, FW_NORMAL)) return;
  SavedText saved(dc, font, clrText);
  const CString text(lpszText);
  // Measuring and drawing must use the same tab flag, or the measured width would not be the width
  // drawn.
  const UINT nTabs = text.Find(L'\t') >= 0 ? DT_EXPANDTABS : 0;
  CRect measured(0, 0, 0, 0);
  dc.DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | nTabs);
  CRect target = area;
  // Text 60 wide in an area of 100 starts 20 in. Text 140 wide would start at -20, so the clamp
  // below brings it back to the area's edge: its beginning stays readable and the ellipsis falls
  // at the end.
  target.left += (area.Width() - measured.Width()) / 2;
  target.top += (area.Height() - measured.Height()) / 2;
  if (target.left < area.left) target.left = area.left;
  if (target.top < area.top) target.top = area.top;
  dc.DrawText(text, &target, DT_SINGLELINE | DT_END_ELLIPSIS | nTabs);
}

// The object may be of any class or null. The cast then gives null and the answer is false, so
// painters can pass on whatever they were given.
bool IsPopupRightToLeft(CObject* pObject) {
  const auto* pPopup = dynamic_cast<const CSolPopupMenuPaintQuery*>(pObject);
  return pPopup && pPopup->IsRightToLeft();
}

// Asks for the last item's column only. An object that is no popup, or a popup without items,
// gives 0.
int PopupLastItemIconWidth(CObject* pObject) {
  const auto* pPopup = dynamic_cast<const CSolPopupMenuPaintQuery*>(pObject);
  if (!pPopup) return 0;
  const int n = pPopup->GetItemCount();
  return n > 0 ? pPopup->GetItemIconColumnWidth(n - 1) : 0;
}

}  // namespace kv::toolkit::paint

// Glyphs.
void CSolPaintManager::PaintGlyphAt(CDC& dc, int x, int y, const CSolPaintManagerGlyph& glyph,
                                    const COLORREF* pColors) {
  if (!pColors || glyph.GetWidth() <= 0 || glyph.GetHeight() <= 0) return;
  const CRect area(x, y, x + glyph.GetWidth(), y + glyph.GetHeight());
  if (!dc.RectVisible(&area)) return;
  for (int row = 0; row < glyph.GetHeight(); ++row)
    for (int column = 0; column < glyph.GetWidth(); ++column) {
      // Index 0 leaves the pixel as it is, which is why the two-entry colour tables in the
      // painters below begin with an unused 0.
      const uint32_t n = glyph.GetColorIndex(column, row);
      // Tables of more colours than the glyph declares are never read past.
      if (n != 0 && int(n) < glyph.GetColorCount()) dc.SetPixel(x + column, y + row, pColors[n]);
    }
}

BOOL CSolPaintManager::PaintGlyph(CDC& dc, const CRect& rect, const CSolPaintManagerGlyph& glyph,
                                  const COLORREF* pColors) {
  // The result reads backwards: TRUE means the glyph could not be placed in the rectangle and
  // nothing was drawn, FALSE that it was handed to PaintGlyphAt.
  int x = 0, y = 0;
  if (!kv::toolkit::CentreGlyphInRect({rect.left, rect.top, rect.right, rect.bottom}, glyph.GetWidth(),
                                      glyph.GetHeight(), x, y))
    return TRUE;
  PaintGlyphAt(dc, x, y, glyph, pColors);
  return FALSE;
}

// Borders, dividers and small elements.
void CSolPaintManager::PaintMdiClientBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  PaintControlBorder(dc, rect, pObject, lParam);
}

void CSolPaintManager::PaintControlBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  Frame3d(dc, rect, GetColor(16, pObject, lParam), GetColor(20, pObject, lParam));
}

void CSolPaintManager::PaintDivider(CDC& dc, const CRect& rect, bool bHorizontalBar,
                                    bool bTransparentBackground, CObject* pObject, LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  if (!bTransparentBackground) FillRect(dc, rect, GetColor(1000, pObject, lParam));
  CRect bar = rect;
  // A horizontal bar gets an upright divider. The strip is two pixels across, so the frame drawn
  // on it becomes one line of each colour: a bar from 0 to 10 has its centre at 5 and the lines at
  // x 4 and 5. The last pixel along the strip is left out.
  if (bHorizontalBar) {
    const int centre = rect.left + rect.Width() / 2;
    bar.SetRect(centre - 1, rect.top, centre + 1, rect.bottom - 1);
  } else {
    const int centre = rect.top + rect.Height() / 2;
    bar.SetRect(rect.left, centre - 1, rect.right - 1, centre + 1);
  }
  Frame3d(dc, bar, GetColor(1006, pObject, lParam), GetColor(1004, pObject, lParam));
}

void CSolPaintManager::FillAreaRect(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  if (IsDrawable(dc, rect)) FillRect(dc, rect, GetColor(16, pObject, lParam));
}

void CSolPaintManager::PaintScrollArrowButton(CDC& dc, bool bHorizontalArrows, const CRect& rect,
                                              bool bBackward, bool bHot, bool bPushed, CObject* pObject,
                                              LPARAM lParam) {
  if (!IsDrawable(dc, rect)) return;
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  FillRect(dc, rect, color(15));
  const COLORREF colors[2] = {0, color(18)};
  CRect glyphRect = rect;
  if (bPushed) glyphRect.OffsetRect(1, 1);
  // The pair of flags becomes ScrollArrowGlyph's direction number, 0 to 3. The glyph is drawn
  // before the frames, so an arrow that reaches the edge is covered by them.
  PaintGlyph(dc, glyphRect, ScrollArrowGlyph(bHorizontalArrows ? (bBackward ? 0 : 1) : (bBackward ? 2 : 3)),
             colors);
  CRect inner = rect;
  inner.DeflateRect(1, 1);
  // Pushed wins over hot when both are set. Each state draws two rings, so the button keeps a
  // border of two pixels and the arrow's room does not change.
  if (bPushed) {
    Frame3d(dc, rect, color(21), color(20));
    Frame3d(dc, inner, color(16), color(15));
  } else if (bHot) {
    Frame3d(dc, rect, color(15), color(21));
    Frame3d(dc, inner, color(20), color(16));
  } else {
    Frame3d(dc, rect, color(20), color(16));
    Frame3d(dc, inner, color(15), color(15));
  }
}

void CSolPaintManager::PaintSizeGrip(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  if (rect.left > rect.right || rect.top > rect.bottom || !dc.RectVisible(&rect)) return;
  const COLORREF shadow = GetColor(16, pObject, lParam), light = GetColor(5, pObject, lParam);
  CPen shadowPen, lightPen;
  // Both pens must exist before anything is selected; this way an early return leaves the DC
  // untouched.
  if (!shadowPen.CreatePen(PS_SOLID, 1, shadow) || !lightPen.CreatePen(PS_SOLID, 1, light)) return;
  CPen* pOld = dc.SelectObject(&shadowPen);
  const int r = rect.right, b = rect.bottom;
  // Three groups of diagonals, two shadow lines and a light one, four pixels apart. With r and b
  // at 20 the first shadow line runs from (18, 19) towards (20, 17), whose end point is not drawn.
  // The grip is always 12 by 12 pixels in the bottom right corner, whatever the rectangle's size.
  for (int k = 0; k <= 8; k += 4) {
    dc.SelectObject(&shadowPen);
    dc.MoveTo(r - 2 - k, b - 1);
    dc.LineTo(r, b - 3 - k);
    dc.MoveTo(r - 3 - k, b - 1);
    dc.LineTo(r, b - 4 - k);
    dc.SelectObject(&lightPen);
    dc.MoveTo(r - 4 - k, b - 1);
    dc.LineTo(r, b - 5 - k);
  }
  dc.SelectObject(pOld);
}

void CSolPaintManager::PaintUndoRedoCaption(CDC& dc, const CRect& rect, LPCWSTR lpszText, CObject* pObject,
                                            LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  FillRect(dc, rect, GetMenuBkColor(pObject, lParam));
  CRect frame = rect;
  frame.DeflateRect(3, 3);
  // The shift makes the margin uneven: in a rectangle 20 high the frame runs from 4 to 18, four
  // pixels free above and two below.
  frame.OffsetRect(0, 1);
  Frame3d(dc, frame, GetColor(16, pObject, lParam), GetColor(5, pObject, lParam));
  DrawCentredText(dc, frame, lpszText, GetColor(8, pObject, lParam));
}

// The pane family: its colours are asked with the paint manager itself as the object.
void CSolPaintManager::PaintPaneBackground(CDC& dc, const CRect& rect, CObject*) {
  if (IsDrawable(dc, rect)) FillRect(dc, rect, GetColor(5, this));
}

void CSolPaintManager::PaintPaneFrame(CDC& dc, const CRect& rect) {
  if (IsDrawable(dc, rect)) Frame3d(dc, rect, GetColor(16, this), GetColor(5, this));
}

void CSolPaintManager::PaintPaneItem(CDC& dc, const CRect& rect, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                                     bool bWithFrame, bool bSelected, bool bHot) {
  if (!IsDrawable(dc, rect)) return;
  CRect r = rect;
  // With a frame, the left and right columns and the bottom row are left unpainted, so lines
  // already drawn there by the surrounding pane survive.
  if (bWithFrame) {
    r.left += 1;
    r.right -= 1;
    r.bottom -= 1;
  }
  FillRect(dc, r, GetColor(16, this));
  if (bWithFrame) FillRect(dc, CRect(r.left, r.top, r.right, r.top + 1), GetColor(21, this));
  if (bSelected)
    Frame3d(dc, r, GetColor(21, this), GetColor(5, this));
  else if (bHot)
    Frame3d(dc, r, GetColor(5, this), GetColor(21, this));
  // The content is laid out in the full rectangle and not in r, so icon and text do not move when
  // the frame is switched on. It comes last because the fill above would cover it.
  PaintPaneItemContent(dc, rect, lpszText, pIcon, true, bSelected, bHot, true);
}

void CSolPaintManager::PaintPaneItemContent(CDC& dc, const CRect& rect, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                                            bool bWithText, bool bSelected, bool bHot, bool bEmphasised) {
  if (!IsDrawable(dc, rect)) return;
  // The icon sits centred in a column one and a half icons wide, the text after it.
  const bool bIcon = pIcon && !pIcon->IsEmpty();
  const CSize icon = bIcon ? pIcon->GetSize() : CSize(0, 0);
  // An icon 16 wide gives a column of 24, with the icon 4 pixels in and the text starting at 24.
  // Without an icon the column is 0 and the text starts at the left edge.
  const int t = icon.cx + icon.cx / 2;
  const bool bText = bWithText && lpszText && *lpszText;
  if (bIcon) {
    // With no text to make room for, the icon is centred across the whole width.
    const int span = bText ? t : rect.Width();
    CRect rcIcon(CPoint(rect.left + (span - icon.cx) / 2, rect.top + (rect.Height() - icon.cy) / 2), icon);
    CRect rest;
    PaintMenuItemIconArea(dc, true, L"", pIcon, rcIcon, rest, bHot, true, bSelected, 0, false);
  }
  if (!bText) return;
  CFont font;
  if (!MakeIconTitleFont(font, FW_BOLD)) return;
  SavedText saved(dc, font, GetColor(bSelected && bHot && bEmphasised ? 5 : 18, this));
  const CString text(lpszText);
  const UINT nTabs = text.Find(L'\t') >= 0 ? DT_EXPANDTABS : 0;
  // The width left beside the icon goes in so that DrawText wraps to it; only the height that
  // comes back is used.
  CRect measured(0, 0, rect.Width() - t, 0);
  dc.DrawText(text, &measured, DT_WORDBREAK | DT_CALCRECT | nTabs);
  CRect target(rect.left + t, rect.top + (rect.Height() - measured.Height()) / 2, rect.right, 0);
  target.bottom = target.top + measured.Height();
  // Text taller than the item would begin above it: 30 in a height of 20 gives a top of -5. The
  // intersection brings it back to the item's edges, so the first line shows and the end is cut.
  target.IntersectRect(&target, &rect);
  dc.DrawText(text, &target, DT_WORDBREAK | DT_END_ELLIPSIS | nTabs);
}

namespace {

// A pane caption or group text: measured, placed nIndent pixels from the left, centred
// vertically and clipped to the rectangle.
void DrawPaneText(CDC& dc, const CRect& rect, LPCWSTR lpszText, CFont& font, COLORREF clr, int nIndent,
                  UINT nWrap) {
  if (!lpszText || !*lpszText || !IsDrawable(dc, rect)) return;
  SavedText saved(dc, font, clr);
  const CString text(lpszText);
  const UINT nTabs = text.Find(L'\t') >= 0 ? DT_EXPANDTABS : 0;
  // The width is reduced by the indent so that wrapped text is measured as it will be drawn. Where
  // the rectangle is no wider than the indent, the target below comes out empty and no text is
  // drawn.
  CRect measured(0, 0, rect.Width() - nIndent, 0);
  dc.DrawText(text, &measured, nWrap | DT_CALCRECT | nTabs);
  CRect target(rect.left + nIndent, rect.top + (rect.Height() - measured.Height()) / 2, rect.right, 0);
  target.bottom = target.top + measured.Height();
  target.IntersectRect(&target, &rect);
  if (!target.IsRectEmpty()) dc.DrawText(text, &target, nWrap | DT_END_ELLIPSIS | nTabs);
}

}  // namespace

void CSolPaintManager::PaintPaneCaptionText(CDC& dc, const CRect& rect, LPCWSTR lpszText) {
  CFont font;
  // Height 20 is positive and so means the cell height. If the font cannot be made, the caption
  // keeps its background and goes without text.
  if (MakeIconTitleFont(font, FW_BOLD, L"Arial", 20))
    DrawPaneText(dc, rect, lpszText, font, GetColor(5, this), 4, DT_WORDBREAK);
}

void CSolPaintManager::PaintPaneCaption(CDC& dc, const CRect& rect, LPCWSTR lpszText) {
  if (!IsDrawable(dc, rect)) return;
  FillRect(dc, rect, GetColor(16, this));
  PaintPaneCaptionText(dc, rect, lpszText);
}

void CSolPaintManager::PaintPaneGroupText(CDC& dc, const CRect& rect, LPCWSTR lpszText) {
  CFont font;
  LOGFONTW lf = {};
  // Unlike the captions, the group text takes the system font unchanged, weight included, and has
  // no substitute: if the setting cannot be read, no text is drawn.
  if (::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0) && font.CreateFontIndirect(&lf))
    DrawPaneText(dc, rect, lpszText, font, GetColor(8, this), 7, DT_SINGLELINE);
}

void CSolPaintManager::PaintPaneGroupHeader(CDC& dc, const CRect& rect, LPCWSTR lpszText) {
  if (!IsDrawable(dc, rect)) return;
  FillRect(dc, rect, GetColor(15, this));
  FillRect(dc, CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), GetColor(16, this));
  PaintPaneGroupText(dc, rect, lpszText);
}

void CSolPaintManager::PaintPaneExpandGlyph(CDC& dc, const CRect& rect) {
  if (!IsDrawable(dc, rect)) return;
  const COLORREF colors[2] = {0, GetColor(18, this)};
  PaintGlyph(dc, rect, BarExpandGlyph(), colors);
}

void CSolPaintManager::PaintPaneGripper(CDC& dc, const CRect& rect, bool bWithDots) {
  if (!IsDrawable(dc, rect)) return;
  FillRect(dc, rect, GetColor(1000, this));
  FillRect(dc, CRect(rect.left, rect.top, rect.right, rect.top + 1), GetColor(16, this));
  FillRect(dc, CRect(rect.left, rect.top + 1, rect.right, rect.top + 2), GetColor(5, this));
  // The left line starts one row down, so the top line painted first keeps its corner pixel.
  FillRect(dc, CRect(rect.left, rect.top + 1, rect.left + 1, rect.bottom), GetColor(5, this));
  if (bWithDots) PaintPaneGripperDots(dc, rect, 0);
}

void CSolPaintManager::PaintPaneGripperDots(CDC& dc, const CRect& rect, int nVerticalOffset) {
  if (rect.IsRectEmpty()) return;
  CRect r = rect;
  // Centres a block 36 wide: in a rectangle 100 wide and 10 high the dots start at x 32 and y 4.
  // The block keeps its width in a narrower rectangle too, since the negative difference then
  // grows r instead of shrinking it.
  r.InflateRect(-(rect.Width() - 36) / 2, -(rect.Height() - 3) / 2 - 1);
  r.OffsetRect(0, nVerticalOffset);
  for (int x = 0; x <= 32; x += 4) {
    // Nine dots, four pixels apart. The light square lies one pixel right and down and is drawn
    // first, so the dark one covers the pixel they share and the light shows as an edge.
    FillRect(dc, CRect(r.left + x + 1, r.top + 1, r.left + x + 3, r.top + 3), GetColor(5, this));
    FillRect(dc, CRect(r.left + x, r.top, r.left + x + 2, r.top + 2), GetColor(21, this));
  }
}

// Bar decorations.
void CSolPaintManager::PaintControlBarBorders(CDC& dc, PaintBarBorderData& data) {
  const CRect& rc = data.m_rc;
  if (rc.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, data.m_pObject, data.m_lParam); };
  if (data.m_nKind == 2) {
    Frame3d(dc, rc, color(1006), color(1004));
    return;
  }
  PaintBarBorderLines(dc, data);
}

// The style bits name the sides: 0x100 left, 0x200 top, 0x400 right, 0x800 bottom; 0x80 doubles
// each line. With no side set nothing is drawn.
void CSolPaintManager::PaintBarBorderLines(CDC& dc, PaintBarBorderData& data) {
  const DWORD style = data.m_dwStyle;
  if (!(style & 0xF00)) return;
  const COLORREF clr = GetColor(1000, data.m_pObject, data.m_lParam);
  CRect r = data.m_rc;
  const bool bDouble = (style & 0x80) != 0;
  // Makes room for the second line, which on the right and bottom is drawn just outside r. For a
  // bar ending at 100, r ends at 99 and the two right lines fill columns 98 and 99, still inside
  // the bar.
  if (bDouble) {
    r.right -= 1;
    r.bottom -= 1;
  }
  // The class library's control-bar border height.
  const int cyBorder = 2;
  // The side lines begin two pixels in where there is a top or bottom line, whether that line is
  // single or double.
  const int yFrom = (style & 0x200) ? r.top + cyBorder : r.top;
  const int yTo = (style & 0x800) ? r.bottom - cyBorder : r.bottom;
  auto fill = [&](int l, int t, int rr, int b) { FillRect(dc, CRect(l, t, rr, b), clr); };
  if (style & 0x200) {
    fill(r.left, r.top, r.right, r.top + 1);
    if (bDouble) fill(r.left, r.top + 1, r.right, r.top + 2);
  }
  if (style & 0x800) {
    fill(r.left, r.bottom - 1, r.right, r.bottom);
    if (bDouble) fill(r.left, r.bottom, r.right, r.bottom + 1);
  }
  if (style & 0x100) {
    fill(r.left, yFrom, r.left + 1, yTo);
    if (bDouble) fill(r.left + 1, yFrom, r.left + 2, yTo);
  }
  if (style & 0x400) {
    fill(r.right - 1, yFrom, r.right, yTo);
    if (bDouble) fill(r.right, yFrom, r.right + 1, yTo);
  }
}

// Draws an I-shaped insertion mark on one edge of the rectangle. Only inverted rectangles are
// refused, so one of zero width or height still gets its mark, which reaches one pixel beyond the
// rectangle at both ends.
void CSolPaintManager::PaintDropDivider(CDC& dc, const CRect& rect, bool bBefore, bool bHorizontal) {
  if (rect.left > rect.right || rect.top > rect.bottom) return;
  const COLORREF clr = GetColor(18);
  auto fill = [&](int l, int t, int r, int b) { FillRect(dc, CRect(l, t, r, b), clr); };
  if (bHorizontal) {
    const int top = rect.top - 1, bottom = rect.bottom + 1;
    const int x = bBefore ? rect.left : rect.right;  // the bar spans x - 1 to x + 1
    // For an edge at x 10 the stem covers 9 and 10, the outer caps 7 to 12 and the caps next to
    // them 8 to 11, so the ends taper into the stem.
    fill(x - 1, top, x + 1, bottom);
    fill(x - 3, top, x + 3, top + 1);
    fill(x - 2, top + 1, x + 2, top + 2);
    fill(x - 3, bottom - 1, x + 3, bottom);
    fill(x - 2, bottom - 2, x + 2, bottom - 1);
  } else {
    const int left = rect.left - 1, right = rect.right + 1;
    const int y = bBefore ? rect.top : rect.bottom;
    fill(left, y - 1, right, y + 1);
    fill(left, y - 3, left + 1, y + 3);
    fill(left + 1, y - 2, left + 2, y + 2);
    fill(right - 1, y - 3, right, y + 3);
    fill(right - 2, y - 2, right - 1, y + 2);
  }
}

void CSolPaintManager::PaintDragSourceRect(CDC& dc, const CRect& rect) {
  if (!IsDrawable(dc, rect)) return;
  const COLORREF clr = GetColor(18);
  Frame(dc, rect, clr);
  CRect inner = rect;
  inner.DeflateRect(1, 1);
  Frame(dc, inner, clr);
}

// Date-picker parts.
void CSolPaintManager::PaintDatePickerPushButton(CDC& dc, const CRect& rect, LPARAM, LPCWSTR lpszText,
                                                 bool bFlat, bool bBorder, bool bPushed, bool bHover,
                                                 CObject* pObject, LPARAM lParam) {
  if (!IsDrawable(dc, rect)) return;
  PaintPushButtonData data(pObject, true, rect, lpszText, nullptr, bFlat, bHover, bPushed, false, true,
                           bBorder, false, false, 5, nullptr, false, 0, false);
  // The parameter is not among the constructor's arguments, so it is set here before the data is
  // handed to PaintPushButton.
  data.m_lParam = lParam;
  PaintPushButton(dc, data);
}

void CSolPaintManager::PaintDatePickerFrame(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  if (IsDrawable(dc, rect)) FillRect(dc, rect, GetColor(16, pObject, lParam));
}

void CSolPaintManager::PaintDatePickerClientArea(CDC& dc, const CRect& rcOuter, const CRect& rcInner,
                                                 CObject* pObject, LPARAM lParam) {
  if (!IsDrawable(dc, rcOuter)) return;
  // The class is checked before the static cast, since the object may be something other than a
  // window. Anything else takes the plain fill below.
  CWnd* pWnd = pObject && pObject->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(pObject) : nullptr;
  if (pWnd && pWnd->GetSafeHwnd() && PaintCustomBackground(pWnd, lParam)) {
    // The window's own background, with its children left as they are.
    const int nSaved = dc.SaveDC();
    for (HWND hChild = ::GetWindow(pWnd->GetSafeHwnd(), GW_CHILD); hChild;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
      // Tests the child's own style bit, which IsWindowVisible would not do alone: that also asks
      // about the parents.
      if (!(::GetWindowLongW(hChild, GWL_STYLE) & WS_VISIBLE)) continue;
      CRect rc;
      ::GetWindowRect(hChild, &rc);
      ::MapWindowPoints(nullptr, pWnd->GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
      // The rectangle is in the window's client coordinates by now, so this is right only while
      // the DC draws in those coordinates.
      dc.ExcludeClipRect(&rc);
    }
    EraseWindowBackground(TRUE, dc, pWnd, lParam);
    // Drops the cut-outs of the children again, so the inner area filled below is not limited by
    // them.
    dc.RestoreDC(nSaved);
  } else {
    FillRect(dc, rcOuter, GetColor(1000, pObject, lParam));
  }
  FillRect(dc, rcInner, GetColor(5, pObject, lParam));
}

void CSolPaintManager::PaintDatePickerBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  const COLORREF white = RGB(255, 255, 255);
  CRect r = rect;
  // Four rings, each one pixel inside the last, so the border takes four pixels on every side. In
  // a rectangle too small for them the inner rings come out empty and are skipped.
  Frame3d(dc, r, color(15), color(21));
  r.DeflateRect(1, 1);
  Frame3d(dc, r, white, color(16));
  r.DeflateRect(1, 1);
  Frame(dc, r, color(15));
  r.DeflateRect(1, 1);
  Frame3d(dc, r, color(16), white);
}

void CSolPaintManager::PaintDatePickerHeaderBkgnd(CDC& dc, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM,
                                                  const CRect& rect, const CRect& rcInner, LPARAM, LPARAM,
                                                  LPARAM, CObject* pObject, LPARAM lParam) {
  // Only the two rectangles, the object and its parameter take part; the unnamed arguments have no
  // effect.
  Frame3d(dc, rect, RGB(255, 255, 255), GetColor(16, pObject, lParam));
  FillRect(dc, rcInner, GetColor(1000, pObject, lParam));
}

// Control frames.
void CSolPaintManager::PaintControlFrame(CDC& dc, PaintEditFrameData& data) {
  if (data.m_rc.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, data.m_pObject, data.m_lParam); };
  const bool bHover = (data.m_nFlags & 2) != 0, bEnabled = (data.m_nFlags & 4) != 0,
             bFocus = (data.m_nFlags & 8) != 0;
  CRect r = data.m_rc;
  // Works outward from the given rectangle. For a left edge at 10 these three rings lie at 10, 9
  // and 8 and the two state rings below at 7 and 6, so the DC's clip area must reach four pixels
  // beyond m_rc.
  for (int i = 0; i < 3; ++i, r.InflateRect(1, 1)) Frame(dc, r, color(5));
  // Hover and focus together give two raised or sunken rings, one of them alone a single such ring
  // with a flat one outside. A disabled control is flat whatever its other flags say.
  if (bEnabled && bHover && bFocus) {
    Frame3d(dc, r, color(21), color(15));
    r.InflateRect(1, 1);
    Frame3d(dc, r, color(16), color(20));
  } else if (bEnabled && (bHover || bFocus)) {
    Frame3d(dc, r, color(16), color(20));
    r.InflateRect(1, 1);
    Frame(dc, r, color(1000));
  } else {
    Frame(dc, r, color(1000));
    r.InflateRect(1, 1);
    Frame(dc, r, color(1000));
  }
}

void CSolPaintManager::PaintComboArrowButton(CDC& dc, PaintComboFrameData& data, const CRect& rcButton,
                                             bool bHover, bool bTransparent) {
  const bool bPushed = (data.m_nFlags & 2) != 0, bEnabled = (data.m_nFlags & 4) != 0;
  CFont font;
  LOGFONTW lf = {};
  const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
  // Scales 60 tenths of a point back by the display's resolution and then forward again, so the
  // arrow keeps its pixel size: at 96 dpi 60 * 96 / 720 is 8, at 144 dpi 40 * 144 / 720 is 8 as
  // well. A reported resolution of 0 counts as 96.
  lf.lfHeight = -::MulDiv(::MulDiv(60, 96, dpi > 0 ? dpi : 96), dpi > 0 ? dpi : 96, 720);
  lf.lfCharSet = SYMBOL_CHARSET;
  wcscpy_s(lf.lfFaceName, L"Marlett");
  if (!font.CreateFontIndirect(&lf)) return;
  CRect r = rcButton;
  r.OffsetRect(1, 0);
  // In Marlett the character 6 is a small down arrow, so the push button painter draws the arrow
  // as its text. The font must live until PaintPushButton returns.
  PaintPushButtonData button(data.m_pObject, true, r, L"6", nullptr, true, bHover, bPushed, false, bEnabled,
                             true, false, false, 5, font, false, 0, bTransparent);
  button.m_lParam = data.m_lParam;
  PaintPushButton(dc, button);
}

void CSolPaintManager::PaintComboFrame(CDC& dc, PaintComboFrameData& data) {
  const CRect rc = data.m_rc;
  if (rc.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, data.m_pObject, data.m_lParam); };
  // These bits are not those of PaintControlFrame: there 2 means hover, here it means pushed and
  // hover is 1.
  const bool bHover = (data.m_nFlags & 1) != 0, bPushed = (data.m_nFlags & 2) != 0,
             bEnabled = (data.m_nFlags & 4) != 0;
  const bool bActive = bHover || bPushed;
  // The caller's background colour replaces all three inner colours, but only at rest: a hovered
  // or pushed combo returns to the look's own colours.
  const bool bOverride = data.m_clrBackground != COLORREF(-1) && !bActive;
  const COLORREF h = bOverride ? data.m_clrBackground : color(1004);
  const COLORREF f = bOverride ? data.m_clrBackground : color(1000);
  const COLORREF b = bOverride ? data.m_clrBackground : color(bEnabled ? 5 : 15);
  CRect r = rc;
  if (bActive)
    Frame3d(dc, r, color(1007), color(1005));
  else
    Frame(dc, r, data.m_clrBorder != COLORREF(-1) ? data.m_clrBorder : color(1000));
  r.DeflateRect(1, 1);
  Frame(dc, r, bEnabled ? f : h);
  CRect button = r;
  button.DeflateRect(1, 1);
  // The button is as wide as the system's scroll thumb, measured from the right. With 17 and a
  // right edge at 98 it starts at 81.
  button.left = button.right - ::GetSystemMetrics(SM_CXHTHUMB);
  Frame(dc, button, f);
  CRect inner = button;
  inner.DeflateRect(1, 1);
  Frame(dc, inner, h);
  // Three columns between the field and the button, the last of them the button's own first
  // column. It comes after the frames because it must cover that part of them.
  FillRect(dc, CRect(button.left - 2, button.top, button.left + 1, button.bottom), bEnabled ? b : f);
  if (bActive) FillRect(dc, button, f);
  PaintComboArrowButton(dc, data, button, bHover && !bPushed, false);
  // The outline is repeated after the arrow button, which was painted one pixel to the right and
  // so may have covered part of it.
  if (!bActive) Frame(dc, button, h);
}

void CSolPaintManager::PaintDockingFrame(CDC& dc, PaintGripperData& data) {
  if (data.m_rcBar.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, data.m_pObject, data.m_lParam); };
  const int nSaved = dc.SaveDC();
  // Keeps the inner area out of all the painting below, so the bar's contents are not overdrawn.
  dc.ExcludeClipRect(&data.m_rcInner);
  CRect r = data.m_rcBar;
  FillRect(dc, r, color(1000));
  // Flag 1 gives two rings and wins over flag 2. Flag 2 alone gives none, and with neither set
  // there is a single ring.
  if (data.m_nFlags & 1) {
    Frame3d(dc, r, color(1000), color(1008));
    r.DeflateRect(1, 1);
    Frame3d(dc, r, color(1004), color(1006));
  } else if (!(data.m_nFlags & 2)) {
    Frame3d(dc, r, color(1004), color(1006));
  }
  dc.RestoreDC(nSaved);
  // RestoreDC has brought the inner area back; this narrower clip area is then left in place for
  // the caller, so later drawing stays within the bar.
  dc.IntersectClipRect(&data.m_rcBar);
}

// Menus.
void CSolPaintManager::PaintMenuSeparator(CDC& dc, const CRect& rect, int, bool bRarelyUsed, CObject* pPopup,
                                          LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, pPopup, lParam); };
  if (bRarelyUsed)
    dc.FillRect(&rect, &GetHalftoneBrush(0));
  else
    FillRect(dc, rect, color(1000));
  CRect line = rect;
  // Half a small icon's width is left free at each end: 8 pixels for icons of 16.
  const int inset = ::GetSystemMetrics(SM_CXSMICON) / 2;
  line.DeflateRect(inset, 0);
  // Two rows in the middle, which the frame turns into one line of each colour. In a height of 9,
  // (9 - 2) / 2 is 3, so they are rows 3 and 4.
  line.top += (rect.Height() - 2) / 2;
  line.bottom = line.top + 2;
  Frame3d(dc, line, color(bRarelyUsed ? 1000 : 1006), color(1004));
}

void CSolPaintManager::PaintMenuBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  CRect r = rect;
  // Two shaded rings and then two flat ones, four pixels in all. The flat pair is part of the
  // border, so items must start inside it.
  Frame3d(dc, r, color(1000), color(1008));
  r.DeflateRect(1, 1);
  Frame3d(dc, r, color(1004), color(1006));
  r.DeflateRect(1, 1);
  Frame(dc, r, color(1000));
  r.DeflateRect(1, 1);
  Frame(dc, r, color(1000));
}

namespace {

// The area's rectangle grown by n on the side that touches the popup (1 bottom, 2 top,
// 3 left, 4 right).
CRect GrowOnSide(CRect r, int nSide, int n) {
  // Any other side number gives the rectangle back unchanged.
  switch (nSide) {
    case 1:
      r.bottom += n;
      break;
    case 2:
      r.top -= n;
      break;
    case 3:
      r.left -= n;
      break;
    case 4:
      r.right += n;
      break;
  }
  return r;
}

}  // namespace

void CSolPaintManager::PaintMenuCombinedArea(CDC& dc, const CRect& rcButtonArea, const CRect& rcPopup,
                                             int nSide, CObject* pObject, LPARAM lParam) {
  if (rcButtonArea.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, pObject, lParam); };
  // The joined area reaches over the edge of the popup, so any clip area is lifted first. It is
  // lifted again at the end and not restored: the caller has to set its own again if it needs one.
  dc.SelectClipRgn(nullptr);
  // One less than the menu's border, so the fill runs over the popup's border but stops a pixel
  // short of its inner edge. With a border of 4 it grows by 3.
  const int e = GetMenuBorderSize() - 1;
  const CRect fill = GrowOnSide(rcButtonArea, nSide, e);
  FillRect(dc, fill, color(1000));
  CRect popup = rcPopup;
  // Narrows the protected rectangle along the joined edge only, so the popup's border at both ends
  // of that edge can be painted over and the two outlines meet.
  if (nSide == 1 || nSide == 2)
    popup.DeflateRect(e, 0);
  else
    popup.DeflateRect(0, e);
  dc.ExcludeClipRect(&popup);
  // Two rings around the area, each open on the joined side.
  CRect r = fill;
  // Each pair holds the colour of the top and left lines, then that of the right and bottom ones.
  // Those are drawn second, so they own the corners they share.
  const int rings[2][2] = {{1000, 1006}, {1004, 1008}};
  for (const auto& ring : rings) {
    const COLORREF tl = color(ring[0]), br = color(ring[1]);
    if (nSide != 2) FillRect(dc, CRect(r.left, r.top, r.right, r.top + 1), tl);
    if (nSide != 3) FillRect(dc, CRect(r.left, r.top, r.left + 1, r.bottom), tl);
    if (nSide != 4) FillRect(dc, CRect(r.right - 1, r.top, r.right, r.bottom), br);
    if (nSide != 1) FillRect(dc, CRect(r.left, r.bottom - 1, r.right, r.bottom), br);
    r.DeflateRect(1, 1);
  }
  dc.SelectClipRgn(nullptr);
}

void CSolPaintManager::PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHot, LPARAM, CObject* pPopup,
                                             LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  CRect r = rect;
  r.DeflateRect(1, 0);
  if (bHot) {
    dc.FillRect(&r, &GetHalftoneBrush(0));
    Frame3d(dc, r, GetColor(1004, pPopup, lParam), GetColor(1006, pPopup, lParam));
  } else {
    // At rest the background is a menu item without text or icon, painted by PaintMenuItem, so the
    // button looks like the items around it.
    PaintMenuItemData item(this, r, r, 0, L"", L"", nullptr, false, false, false, false, false, true, false,
                           false, false, 0);
    PaintMenuItem(dc, item);
  }
  const COLORREF colors[2] = {0, GetColor(1010, pPopup, lParam)};
  PaintGlyph(dc, r, ExpandGlyphDown(), colors);
}

// Drop-down fields.
void CSolPaintManager::PaintDropDownFieldText(CDC& dc, PaintDropDownFieldData& d) {
  const CString text(d.m_lpszText);
  if (text.IsEmpty()) return;
  const bool bEnabled = (d.m_nFlags & 8) != 0;
  const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
  // The text uses system colours directly and not GetColor, so the object and parameter do not
  // affect it.
  SavedText saved(dc, GetFont(FONT_NORMAL), system.SysColor(bEnabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
  CRect r = d.m_rcText;
  r.left += 5;
  r.top += 2;
  // A right-to-left language adds reading order and right alignment to the caller's flags; the
  // caller's own flags stay set.
  const UINT nRtl = g_ResourceManager->OnQueryLangLayout() ? DT_RTLREADING | DT_RIGHT : 0;
  dc.DrawText(text, &r, d.m_nDrawTextFlags | nRtl);
}

void CSolPaintManager::PaintDropDownField(CDC& dc, PaintDropDownFieldData& d) {
  if (d.m_rcField.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const bool bButton = (d.m_nFlags & 1) != 0, bHot = (d.m_nFlags & 2) != 0, bPushed = (d.m_nFlags & 4) != 0,
             bEnabled = (d.m_nFlags & 8) != 0;
  CRect f = d.m_rcField;
  // A disabled field shrinks by one pixel at the sides and two above and below. The text's
  // background follows with a pixel less above and below, while the text itself keeps its place.
  if (!bEnabled) f.DeflateRect(1, 2);
  if (bButton) {
    if (bEnabled) {
      PaintComboFrameData combo(d.m_pObject, f, bHot, bPushed, bEnabled);
      combo.m_lParam = d.m_lParam;
      combo.m_nFlags2 |= 1;
      PaintComboFrame(dc, combo);
      // Lifts any clip area after the combo is painted, so the text below is drawn without one.
      dc.SelectClipRgn(nullptr);
    } else {
      Frame(dc, f, color(5));
      const CRect thumb(f.right - ::GetSystemMetrics(SM_CXHTHUMB), f.top, f.right, f.bottom);
      const COLORREF colors[2] = {0, color(18)};
      PaintGlyph(dc, thumb, DropDownGlyph(), colors);
    }
  } else if (!bEnabled) {
    Frame(dc, f, color(5));
  } else if (bHot || bPushed) {
    Frame3d(dc, f, color(16), color(20));
  }
  CRect t = d.m_rcText;
  if (!bEnabled) t.DeflateRect(0, 1);
  // Comes after the frame or combo, whose painting may run under the text, and before the text it
  // would otherwise erase.
  FillRect(dc, t, color(bEnabled ? 5 : 15));
  PaintDropDownFieldText(dc, d);
}

namespace {

// The item's icon: the hot one when asked for, else the normal one, either standing in for
// the other when it is missing or empty.
CSolCmdIcon* PickIcon(const SolIconTextItemData& d) {
  auto usable = [](CSolCmdIcon* p) { return p && !p->IsEmpty(); };
  CSolCmdIcon* first = (d.m_nFlags & 0x40) ? d.m_pIconHot : d.m_pIcon;
  CSolCmdIcon* second = (d.m_nFlags & 0x40) ? d.m_pIcon : d.m_pIconHot;
  return usable(first) ? first : usable(second) ? second : nullptr;
}

void PaintIconTextItemBody(CSolPaintManager& pm, CDC& dc, SolIconTextItemData& d, bool bFlatLook) {
  auto color = [&](int id) { return pm.GetColor(id, d.m_pObject, d.m_lParam); };
  const bool hot = d.m_nFlags & 0x01, pushed = d.m_nFlags & 0x02, selected = d.m_nFlags & 0x10;
  // A drop marker ends here in both cases, so neither icon nor text is ever painted for it.
  if (d.m_nFlags & 0x80) {
    // A drop marker shows only where the item is selected.
    if (!selected || !IsDrawable(dc, d.m_rcText)) return;
    CRect r = d.m_rcText;
    r.InflateRect(2, 2);
    FillRect(dc, r, color(24));
    Frame(dc, r, color(21));
    return;
  }
  if (!IsDrawable(dc, d.m_rcItem)) return;
  if (IsDrawable(dc, d.m_rcIcon)) {
    CRect r = d.m_rcIcon;
    r.InflateRect(2, 2);
    const bool lit = hot || pushed;
    // The lit area reaches two pixels beyond the icon. It is filled before the icon and framed
    // after it, so the icon covers the fill and the frame stays whole.
    if (lit) FillRect(dc, r, bFlatLook ? color(pushed ? 2003 : 1001) : color(16));
    if (CSolCmdIcon* pIcon = PickIcon(d)) {
      if (HICON hIcon = pIcon->GetIcon(TRUE))
        ::DrawIconEx(dc.GetSafeHdc(), d.m_rcIcon.left, d.m_rcIcon.top, hIcon, d.m_rcIcon.Width(),
                     d.m_rcIcon.Height(), 0, nullptr, DI_NORMAL);
    }
    if (lit) {
      if (bFlatLook)
        Frame(dc, r, color(2004));
      else if (pushed)
        Frame3d(dc, r, color(21), color(15));
      else
        Frame3d(dc, r, color(15), color(21));
    }
  }
  const CString text(d.m_lpszText ? d.m_lpszText : L"");
  if (text.IsEmpty() || !IsDrawable(dc, d.m_rcText)) return;
  SavedText saved(dc, d.m_hFont, selected ? color(23) : color(bFlatLook ? 18 : 20));
  if (d.m_nFlags & 0x20) {
    CRect r = d.m_rcText;
    r.InflateRect(3, 0);
    const bool top = d.m_nTextFlags & 0x10;
    const int w = d.m_rcText.Width(), h = d.m_rcText.Height();
    // Moves the middle of r to a side edge, since the text starts at that middle. For text from 0
    // to 100 the middle is 50; it goes to 2 with flag 0x10 and to 100 without, where the text
    // starts 4 pixels below the top or 4 above the bottom.
    r.OffsetRect(top ? 2 - w / 2 : w / 2, 0);
    const UINT nOldAlign = dc.SetTextAlign(TA_BASELINE);
    dc.ExtTextOut(r.CenterPoint().x, top ? r.top + 4 : r.top + h - 4, ETO_CLIPPED, &r, text, nullptr);
    dc.SetTextAlign(nOldAlign);
    return;
  }
  // The clip rectangle limits the text sideways only; top and bottom are always the text's own. A
  // clip from 0 to 50 is first trimmed to 1 and 49, and with text from 10 to 80 leaves 10 to 49.
  CRect r = d.m_pRcClip ? CRect(*d.m_pRcClip) : d.m_rcText;
  r.DeflateRect(1, 0);
  r.left = std::max(r.left, d.m_rcText.left);
  r.right = std::min(r.right, d.m_rcText.right);
  r.top = d.m_rcText.top;
  r.bottom = d.m_rcText.bottom;
  if (!r.IsRectEmpty()) dc.DrawText(text, &r, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

}  // namespace

void CSolPaintManager::PaintIconTextItem(CDC& dc, SolIconTextItemData& d) {
  // Both looks share the body. Look number 2 takes the flat colours and frames.
  PaintIconTextItemBody(*this, dc, d, GetLookId() == 2);
}

namespace {

// A caption button's rectangle with each side of odd length shortened at its start, so that
// a 9-pixel glyph sits in the same place in an 11- and a 10-pixel button.
CRect EvenSided(CRect r) {
  // Sides from 0 to 11 become 1 to 11; an even side stays as it is.
  if (r.Width() % 2) r.left += 1;
  if (r.Height() % 2) r.top += 1;
  return r;
}

}  // namespace

void CSolPaintManager::PaintDockingCaptionButton(CDC& dc, PaintNcAreaButtonData& d) {
  const CSolPaintManagerSystem& sys = CSolPaintManagerSystem::Get();
  const bool hover = d.m_nFlags & 0x01, pushed = d.m_nFlags & 0x02, enabled = d.m_nFlags & 0x04;
  CRect r = d.m_rc;
  r.NormalizeRect();
  if (r.IsRectEmpty()) return;
  // The order matters: first even, then one pixel larger all round unless flag 0x20 is set, then
  // one more at the left and top. A side from 0 to 11 ends as -1 to 12, or as 0 to 11 with the
  // flag.
  r = EvenSided(r);
  if (!(d.m_nFlags & 0x20)) r.InflateRect(1, 1);
  r.left -= 1;
  r.top -= 1;
  // Tested only now because the enlarged rectangle is the one painted: it may be visible where the
  // caller's is not.
  if (!IsDrawable(dc, r)) return;
  FillRect(dc, r, sys.SysColor(COLOR_BTNFACE));
  // Kind 1 is drawn with glyph 21; other kinds are glyph numbers themselves. A number without a
  // glyph still gets its background and frame.
  if (const CSolPaintManagerGlyph* pGlyph = SolGetToolkitGlyphs().Get(d.m_nKind == 1 ? 21 : d.m_nKind)) {
    CRect g = r;
    if (pushed) g.OffsetRect(1, 1);
    const COLORREF colors[2] = {0, enabled ? RGB(0, 0, 0) : sys.SysColor(COLOR_BTNSHADOW)};
    PaintGlyph(dc, g, *pGlyph, colors);
  }
  if (enabled && pushed) {
    Frame3d(dc, r, sys.SysColor(COLOR_BTNSHADOW), sys.SysColor(COLOR_BTNHIGHLIGHT));
    return;
  }
  CRect inner = r;
  // Under the mouse a dark outer ring is added and the raised frame moves one pixel inward;
  // otherwise the raised frame is the outer one.
  if (enabled && hover) {
    Frame3d(dc, r, sys.SysColor(COLOR_BTNFACE), sys.SysColor(COLOR_3DDKSHADOW));
    inner.DeflateRect(1, 1);
  }
  Frame3d(dc, inner, sys.SysColor(COLOR_BTNHIGHLIGHT), sys.SysColor(COLOR_BTNSHADOW));
}

void CSolPaintManagerXP::PaintDockingCaptionButton(CDC& dc, PaintNcAreaButtonData& d) {
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const bool hover = d.m_nFlags & 0x01, pushed = d.m_nFlags & 0x02, enabled = d.m_nFlags & 0x04,
             active = d.m_nFlags & 0x08, pushedFrame = d.m_nFlags & 0x10, keep = d.m_nFlags & 0x20;
  CRect r = d.m_rc;
  r.NormalizeRect();
  if (r.IsRectEmpty() || !IsDrawable(dc, r)) return;
  COLORREF clrGlyph;
  // Disabled comes first, then black on a lit background. The title bar's own state decides only
  // for a button at rest.
  if (!enabled)
    clrGlyph = color(16);
  else if (hover || pushed)
    clrGlyph = RGB(0, 0, 0);
  else
    clrGlyph = active && !pushedFrame ? color(21) : color(14);
  // A pushed button is lit even when disabled, while hovering needs it enabled. The frame lies one
  // pixel outside the button's rectangle.
  if ((enabled && hover) || pushed) {
    FillRect(dc, r, color(pushed ? 2003 : 1001));
    CRect outer = r;
    outer.InflateRect(1, 1);
    Frame(dc, outer, color(pushedFrame ? 2003 : 2004));
  }
  // Flag 0x20 keeps glyph 1 on an active caption, which otherwise shows 16. In the classic painter
  // the same bit holds back the enlargement instead.
  const int kind = d.m_nKind == 1 && active && !keep ? 16 : d.m_nKind;
  if (const CSolPaintManagerGlyph* pGlyph = SolGetToolkitGlyphs().Get(kind)) {
    const COLORREF colors[2] = {0, clrGlyph};
    // Only the glyph uses the evened rectangle; the background above fills the full one. The glyph
    // does not shift when pushed, as it does in the classic look.
    PaintGlyph(dc, EvenSided(r), *pGlyph, colors);
  }
}
