// The flat look's painting of borders, dividers, the pane frame and items, control frames,
// bar borders and the menu's separators, border and expand button: one-pixel frames in the
// look's translated colours where the classic look draws 3-D edges.
#include "toolkit/foundation/paint/CSolPaintManagerElementsShared.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"

using namespace kv::toolkit::paint;

void CSolPaintManagerXP::PaintMdiClientBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  PaintControlBorder(dc, rect, pObject, lParam);
}

void CSolPaintManagerXP::PaintControlBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  Frame(dc, rect, GetColor(16, pObject, lParam));
}

// A horizontal bar gets a vertical line and a vertical bar a horizontal one. The line is one pixel
// thick, sits just before the middle and stops one pixel short of both ends: a bar from 0 to 6
// across gives x = 0 + 3 - 1 = 2. With a transparent background only the line is drawn.
void CSolPaintManagerXP::PaintDivider(CDC& dc, const CRect& rect, bool bHorizontalBar,
                                      bool bTransparentBackground, CObject* pObject, LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  if (!bTransparentBackground) FillRect(dc, rect, GetColor(1000, pObject, lParam));
  const COLORREF clr = GetColor(2002, pObject, lParam);
  if (bHorizontalBar) {
    const int x = rect.left + rect.Width() / 2 - 1;
    FillRect(dc, CRect(x, rect.top + 1, x + 1, rect.bottom - 1), clr);
  } else {
    const int y = rect.top + rect.Height() / 2 - 1;
    FillRect(dc, CRect(rect.left + 1, y, rect.right - 1, y + 1), clr);
  }
}

void CSolPaintManagerXP::FillAreaRect(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  if (IsDrawable(dc, rect)) FillRect(dc, rect, GetColor(1000, pObject, lParam));
}

void CSolPaintManagerXP::PaintUndoRedoCaption(CDC& dc, const CRect& rect, LPCWSTR lpszText, CObject* pObject,
                                              LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  FillRect(dc, rect, GetMenuBkColor(pObject, lParam));
  DrawCentredText(dc, rect, lpszText, GetColor(8, pObject, lParam));
}

void CSolPaintManagerXP::PaintPaneFrame(CDC& dc, const CRect& rect) {
  if (IsDrawable(dc, rect)) Frame(dc, rect, GetColor(16, this));
}

// Works in layers: the optional frame, then a button face or a plain fill, then the content on
// top. The frame must come before the deflation, so that the background stays inside it.
void CSolPaintManagerXP::PaintPaneItem(CDC& dc, const CRect& rect, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                                       bool bWithFrame, bool bSelected, bool bHot) {
  if (!IsDrawable(dc, rect)) return;
  CRect r = rect;
  if (bWithFrame) {
    Frame(dc, r, GetColor(16, this));
    r.DeflateRect(1, 1);
  }
  if (bHot || bSelected) {
    // Passes the hot and selected states on to the push button painter, so pane items look like
    // the look's other buttons.
    PaintPushButtonData button(this, true, r, L"", nullptr, true, bHot, bSelected, false, true, true, false,
                               false, 0, nullptr, false, 0, false);
    PaintPushButton(dc, button);
  } else {
    // Display depth picks the colour: 1000 above 8 bits per pixel, 2001 at 8 or fewer.
    FillRect(dc, r, GetColor(CSolPaintManagerSystem::Get().DisplayBitsPerPixel() > 8 ? 1000 : 2001, this));
  }
  // The content gets the full rectangle, not the deflated one, so its area is the same with and
  // without a frame.
  PaintPaneItemContent(dc, rect, lpszText, pIcon, true, bSelected, bHot, true);
}

// Kind 2 gets a closed frame on all four sides; the other kinds go to the shared border-line
// painter.
void CSolPaintManagerXP::PaintControlBarBorders(CDC& dc, PaintBarBorderData& data) {
  if (data.m_rc.IsRectEmpty()) return;
  if (data.m_nKind == 2) {
    Frame(dc, data.m_rc, GetColor(16, data.m_pObject, data.m_lParam));
    return;
  }
  PaintBarBorderLines(dc, data);
}

// Draws five nested one-pixel rings, the first on the rectangle itself and the last four pixels
// outside. The three inner rings use colour 5, and the outer two show the state. Flags 6 (enabled,
// hover) light only the fourth ring; flags 14 (enabled, hover, focus) light both; without the
// enabled bit neither is lit.
void CSolPaintManagerXP::PaintControlFrame(CDC& dc, PaintEditFrameData& data) {
  if (data.m_rc.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, data.m_pObject, data.m_lParam); };
  const bool bHover = (data.m_nFlags & 2) != 0, bEnabled = (data.m_nFlags & 4) != 0,
             bFocus = (data.m_nFlags & 8) != 0;
  CRect r = data.m_rc;
  for (int i = 0; i < 3; ++i, r.InflateRect(1, 1)) Frame(dc, r, color(5));
  Frame(dc, r, color(bEnabled && (bHover || bFocus) ? 2004 : 1000));
  r.InflateRect(1, 1);
  Frame(dc, r, color(bEnabled && bHover && bFocus ? 2004 : 1000));
}

// Computes the colours first, then draws from the outer border inwards, so that later frames cover
// parts of earlier ones. Hover or pushed makes the combo active. A colour of COLORREF(-1) means
// none was given; the caller's background and border colours count only while the combo is
// inactive, and the hot border only while it is active.
void CSolPaintManagerXP::PaintComboFrame(CDC& dc, PaintComboFrameData& data) {
  const CRect rc = data.m_rc;
  if (rc.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, data.m_pObject, data.m_lParam); };
  const bool bHover = (data.m_nFlags & 1) != 0, bPushed = (data.m_nFlags & 2) != 0,
             bEnabled = (data.m_nFlags & 4) != 0;
  const bool bActive = bHover || bPushed;
  const bool bOverride = data.m_clrBackground != COLORREF(-1) && !bActive;
  const COLORREF strip = bOverride ? data.m_clrBackground : color(bEnabled ? 5 : 15);
  const COLORREF border = data.m_clrBorder != COLORREF(-1) && !bActive ? data.m_clrBorder : color(1000);
  const COLORREF inner = bOverride ? data.m_clrBackground : color(2001);
  const COLORREF hot = bOverride ? data.m_clrBackground : color(2004);
  const int nSaved = dc.SaveDC();
  CRect r = rc;
  // Bit 0 of m_nFlags2 suppresses just the outermost border; the rings inside it are still drawn.
  if (!(data.m_nFlags2 & 1))
    Frame(dc, r, bActive && data.m_clrHotBorder != COLORREF(-1) ? data.m_clrHotBorder : border);
  r.DeflateRect(1, 1);
  Frame(dc, r, inner);
  CRect button = r;
  button.DeflateRect(1, 1);
  // The button is as wide as SM_CXHTHUMB, measured back from the right. With a rectangle of (0, 0,
  // 100, 20) and a metric of 17 it becomes (81, 2, 98, 18).
  button.left = button.right - ::GetSystemMetrics(SM_CXHTHUMB);
  Frame(dc, button, inner);
  CRect buttonInner = button;
  buttonInner.DeflateRect(1, 1);
  Frame(dc, buttonInner, inner);
  FillRect(dc, CRect(button.left - 3, button.top, button.left, button.bottom), strip);
  if (bActive) FillRect(dc, button, inner);
  // The border around the button lies one pixel outside it and so covers the last column of the
  // three-pixel strip to its left.
  CRect grown = button;
  grown.InflateRect(1, 1);
  Frame(dc, grown, border);
  if (bActive) {
    // This ring has to follow the button's border: it overdraws that border's top, right and
    // bottom lines and leaves only the left one as a divider.
    CRect whole = rc;
    whole.DeflateRect(1, 1);
    Frame(dc, whole, hot);
  }
  PaintComboArrowButton(dc, data, button, bActive, data.m_clrBorder != COLORREF(-1) && !bActive);
  // The inactive button's edge is drawn again, because the arrow button was painted over the same
  // rectangle.
  if (!bActive) Frame(dc, button, inner);
  dc.RestoreDC(nSaved);
}

// Excludes the inner rectangle from clipping first, so the fill and the frames touch only the ring
// around the docked content. A floating bar gets a double frame; a docked one gets a single frame
// unless bit 1 of the flags suppresses it.
void CSolPaintManagerXP::PaintDockingFrame(CDC& dc, PaintGripperData& data) {
  if (data.m_rcBar.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, data.m_pObject, data.m_lParam); };
  const bool bFloating = (data.m_nFlags & 1) != 0, bNoInner = (data.m_nFlags & 2) != 0;
  const COLORREF clrBk = dc.GetBkColor();
  dc.ExcludeClipRect(&data.m_rcInner);
  CRect r = data.m_rcBar;
  FillRect(dc, r, color(bFloating ? (bNoInner ? 2008 : 2009) : 1000));
  if (bFloating) {
    const COLORREF shadow = color(16);
    Frame(dc, r, shadow);
    CRect second = r;
    second.DeflateRect(1, 1);
    Frame(dc, second, shadow);
    second.DeflateRect(1, 1);
    // Four single pixels thicken the corners inside the double frame. For a bar of (0, 0, 100, 60)
    // the rectangle is now (2, 2, 98, 58) and the pixels are at x 2 and 97, y 2 and 57, since
    // right and bottom are exclusive.
    if (!second.IsRectEmpty()) {
      dc.SetPixel(second.left, second.top, shadow);
      dc.SetPixel(second.right - 1, second.top, shadow);
      dc.SetPixel(second.left, second.bottom - 1, shadow);
      dc.SetPixel(second.right - 1, second.bottom - 1, shadow);
    }
  } else if (!bNoInner) {
    Frame(dc, r, color(15));
  }
  dc.SetBkColor(clrBk);
  // Lifts the exclusion, so later drawing can reach the inner rectangle again.
  dc.SelectClipRgn(nullptr);
}

// The icon width and the rarely-used flag are ignored.
void CSolPaintManagerXP::PaintMenuSeparator(CDC& dc, const CRect& rect, int, bool, CObject* pPopup,
                                            LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  FillRect(dc, CRect(rect.left, rect.top, rect.right - 2, rect.bottom), GetColor(2001, pPopup, lParam));
  const int y = rect.top + rect.Height() / 2 - 1;
  const bool bRightToLeft = IsPopupRightToLeft(pPopup);
  // The three-pixel gap sits on the left, or on the right in a right-to-left popup. Both lines
  // keep within the filled width: for 0 to 100 the fill ends at 98, and the line runs from 3 to 98
  // or from 0 to 95.
  const int from = bRightToLeft ? rect.left : rect.left + 3,
            to = bRightToLeft ? rect.right - 5 : rect.right - 2;
  FillRect(dc, CRect(from, y, to, y + 1), GetColor(2002, pPopup, lParam));
}

void CSolPaintManagerXP::PaintMenuBorder(CDC& dc, const CRect& rect, CObject* pObject, LPARAM lParam) {
  CRect r = rect;
  Frame(dc, r, GetColor(2007, pObject, lParam));
  r.DeflateRect(1, 1);
  const COLORREF menu = GetColor(2001, pObject, lParam);
  Frame(dc, r, menu);
  // Moving only the right and bottom edges makes the inner margin two pixels thick there and one
  // pixel thick at the left and top.
  r.right -= 1;
  r.bottom -= 1;
  Frame(dc, r, menu);
}

// Joins a button to the popup opened from it. The button's area grows by one pixel towards the
// side nSide names, so its frame can overlap the popup's edge; other values of nSide leave it as
// it is. For side 1 a bottom of 20 becomes 21, which moves the lower line from row 19 to row 20.
void CSolPaintManagerXP::PaintMenuCombinedArea(CDC& dc, const CRect& rcButtonArea, const CRect& rcPopup,
                                               int nSide, CObject* pObject, LPARAM lParam) {
  if (rcButtonArea.IsRectEmpty()) return;
  FillRect(dc, rcButtonArea, GetColor(2000, pObject, lParam));
  CRect area = rcButtonArea;
  switch (nSide) {
    case 1:
      area.bottom += 1;
      break;
    case 2:
      area.top -= 1;
      break;
    case 3:
      area.left -= 1;
      break;
    case 4:
      area.right += 1;
      break;
  }
  CRect popup = rcPopup;
  // Only the popup's interior is excluded; its one-pixel border stays paintable, so the two frames
  // can meet.
  popup.DeflateRect(1, 1);
  dc.ExcludeClipRect(&popup);
  Frame(dc, area, GetColor(2007, pObject, lParam));
  dc.SelectClipRgn(nullptr);
}

// Paints the background first and the glyph last, because either background would cover the glyph.
void CSolPaintManagerXP::PaintMenuExpandButton(CDC& dc, const CRect& rect, bool bHot, LPARAM, CObject* pPopup,
                                               LPARAM lParam) {
  if (rect.IsRectEmpty()) return;
  CRect r = rect;
  if (bHot) {
    // A hot expand button is drawn as hot and pushed at once.
    PaintPushButtonData button(pPopup, true, r, L"", nullptr, true, true, true, false, true, true, false,
                               false, 5, nullptr, false, 0, false);
    button.m_lParam = lParam;
    PaintPushButton(dc, button);
    CSize offset;
    GetPushedTextOffset(offset);
    r.OffsetRect(offset.cx, offset.cy);
  } else {
    // Otherwise the row is an empty menu item that takes its icon width from the popup's last
    // item, which continues the icon column down to the button.
    PaintMenuItemData item(this, r, r, PopupLastItemIconWidth(pPopup), L"", L"", nullptr, false, false, false,
                           false, false, true, false, false, false, 0);
    PaintMenuItem(dc, item);
  }
  const COLORREF colors[2] = {0, GetColor(1010, pPopup, lParam)};
  PaintGlyph(dc, r, ExpandGlyphDown(), colors);
}

// Fills the field, adds the button and frame its state calls for, and draws the text last, because
// the fill covers the text rectangle. It returns early only when both the text and the field
// rectangles are empty.
void CSolPaintManagerXP::PaintDropDownField(CDC& dc, PaintDropDownFieldData& d) {
  if (d.m_rcText.IsRectEmpty() && d.m_rcField.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const bool bButton = (d.m_nFlags & 1) != 0, bHot = (d.m_nFlags & 2) != 0, bPushed = (d.m_nFlags & 4) != 0,
             bEnabled = (d.m_nFlags & 8) != 0;
  const CSolPaintManagerSystem& system = CSolPaintManagerSystem::Get();
  CRect f = d.m_rcText;
  f.bottom += 1;
  // Makes room for a frame outside the text area: a text rectangle of (10, 5, 60, 20) first
  // becomes (10, 5, 60, 21), then (9, 4, 61, 22).
  if (bHot || bPushed || !bEnabled) f.InflateRect(1, 1);
  const COLORREF frame = color(2004);
  const COLORREF fill = system.SysColor(bEnabled ? COLOR_WINDOW : COLOR_BTNFACE);
  if (bButton) {
    CRect button(f.right, f.top, f.right + ::GetSystemMetrics(SM_CXHTHUMB), f.bottom);
    f.right = button.right;
    // In the idle state the fill spares the button's interior, apart from four columns at its
    // left, and leaves what is already there. The clip must be restored before the glyph is
    // painted inside that same area.
    const int nSaved = dc.SaveDC();
    if (bEnabled && !bHot && !bPushed)
      dc.ExcludeClipRect(button.left + 4, button.top + 1, button.right - 1, button.bottom - 1);
    FillRect(dc, f, fill);
    dc.RestoreDC(nSaved);
    if (bEnabled && bHot) {
      CRect inner = button;
      inner.DeflateRect(1, 1);
      PaintPushButtonData data(d.m_pObject, true, inner, L"", nullptr, true, true, bPushed, false, true, true,
                               false, false, 5, nullptr, false, 0, false);
      data.m_lParam = d.m_lParam;
      PaintPushButton(dc, data);
      Frame(dc, f, frame);
    } else if (!bEnabled) {
      Frame(dc, f, color(2011));
      button.left += 1;
    }
    // A disabled glyph takes the system's shadow colour directly, not one of the look's translated
    // colours.
    const COLORREF colors[2] = {0, !bEnabled ? system.SysColor(COLOR_BTNSHADOW) : color(bPushed ? 2006 : 18)};
    PaintGlyph(dc, button, DropDownGlyph(), colors);
  } else {
    FillRect(dc, f, fill);
    if (bEnabled && (bHot || bPushed))
      Frame(dc, f, frame);
    else if (!bEnabled)
      Frame(dc, f, color(2011));
  }
  PaintDropDownFieldText(dc, d);
}
