// Popup-menu items in both looks: the row's background, the selection, rarely used items,
// the text and accelerator (embossed when disabled in the classic look), the submenu arrow,
// and the icon column: the command's icon or glyph, the check or radio mark, the check box
// of a narrow check column, and an in-place editor's box with its drop-down part. The icon
// painter that menus and buttons share is here too.
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerElementsShared.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"
#include "platform/mfc/gdi/CBrush.h"

using namespace kv::toolkit::paint;

namespace {

// Unpacks the item's flag bytes once per method; for example m_nFlags 0x22 gives selected and
// enabled. An icon object that is empty counts as no icon. Bit 0x04 of m_nFlags2 is not unpacked
// here; PaintSubmenuArrow tests it directly.
struct MenuItemState {
  explicit MenuItemState(const CSolPaintManager::PaintMenuItemData& d)
      : popup(d.m_nFlags & 0x01),
        selected(d.m_nFlags & 0x02),
        checked(d.m_nFlags & 0x04),
        radio(d.m_nFlags & 0x08),
        enabled(d.m_nFlags & 0x20),
        rare(d.m_nFlags & 0x40),
        prevRare(d.m_nFlags & 0x80),
        nextRare(d.m_nFlags2 & 0x01),
        textOverIcons(d.m_nFlags2 & 0x02),
        split(d.m_nFlags2 & 0x08),
        checkColumn(d.m_nFlags2 & 0x10),
        checkBox(d.m_nFlags2 & 0x20),
        icon(d.m_pIcon && !d.m_pIcon->IsEmpty()),
        rtl(IsPopupRightToLeft(d.m_pObject)) {}
  bool popup, selected, checked, radio, enabled, rare, prevRare, nextRare, textOverIcons, split, checkColumn,
      checkBox, icon, rtl;
  bool HasMark() const { return checked || radio; }
  // The icon column is taken out of the selection only when something stands in it.
  bool HasColumnContent() const { return icon || checked || radio; }
};

CRect ToRect(const kv::toolkit::IntRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

// The icon's place in the element and the text's rest (the out rectangle); false when there
// is no icon to draw.
bool PlaceIcon(CSolCmdIcon* pIcon, bool bHorizontal, LPCWSTR lpszText, const CRect& rect, UINT nAlign,
               bool bRightToLeft, CPoint& pt, CRect& rcText) {
  // Set before the early return, so a caller without an icon still gets the whole element as its
  // text rectangle.
  rcText = rect;
  if (!pIcon || pIcon->IsEmpty()) return false;
  const CSize size = pIcon->GetSize();
  const auto p =
      kv::toolkit::PlaceIconBesideText({rect.left, rect.top, rect.right, rect.bottom}, size.cx, size.cy,
                                       bHorizontal, lpszText && *lpszText, nAlign, bRightToLeft);
  pt = CPoint(p.x, p.y);
  rcText = ToRect(p.text);
  return true;
}

// The rectangle without its first n pixels on the icon side.
CRect WithoutIconColumn(CRect r, int n, bool rtl) {
  if (rtl)
    r.right -= n;
  else
    r.left += n;
  return r;
}

// The text measured on one line, placed in the area centred vertically (right-aligned
// right to left); nInset moves the left edge of a left-to-right text.
CRect PlaceText(CDC& dc, const CString& text, const CRect& area, bool rtl) {
  // Only the measured height is used; the width stays that of the area. In an area 22 high, a text
  // 16 high is moved down (22 - 16) / 2 = 3 pixels and covers 3 to 19.
  CRect measured(0, 0, 0, 0);
  dc.DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | (rtl ? DT_RIGHT | DT_RTLREADING : 0));
  CRect r = area;
  r.top += (area.Height() - measured.Height()) / 2;
  r.bottom = r.top + measured.Height();
  return r;
}

// Classic text: DrawState with the prefix left to right, a shadow-and-highlight pair when
// disabled right to left.
void DrawClassicText(CDC& dc, const CString& text, const CRect& r, bool rtl, bool enabled,
                     DWORD dwDisabledStyle, COLORREF clrHighlight, COLORREF clrShadow) {
  if (rtl) {
    const UINT flags = DT_RIGHT | DT_RTLREADING | DT_SINGLELINE;
    if (enabled) {
      CRect rr = r;
      dc.DrawText(text, &rr, flags);
      return;
    }
    const COLORREF clrOld = dc.GetTextColor();
    // The highlight copy goes down first, one pixel right and down, and the shadow copy is drawn
    // over it. The reverse order would let the highlight cover the shadow text and spoil the
    // embossing.
    CRect shifted = r;
    shifted.OffsetRect(1, 1);
    dc.SetTextColor(clrHighlight);
    dc.DrawText(text, &shifted, flags);
    dc.SetTextColor(clrShadow);
    CRect rr = r;
    dc.DrawText(text, &rr, flags);
    dc.SetTextColor(clrOld);
    return;
  }
  ::DrawStateW(dc.GetSafeHdc(), nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)),
               WPARAM(text.GetLength()), r.left, r.top, r.Width(), r.Height(),
               DST_PREFIXTEXT | (enabled ? 0 : dwDisabledStyle));
}

}  // namespace

// Paints from back to front: row background, rare-item pattern, selection, texts and arrow, then
// the mark and the editor, which must come last because they draw over the selection. m_rcText is
// the whole row here, while m_rcItem bounds the selection and the contents.
void CSolPaintManager::PaintMenuItem(CDC& dc, PaintMenuItemData& d) {
  if (d.m_rcItem.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const MenuItemState s(d);
  const int c = d.m_nIconWidth;
  COLORREF clrBk = color(1000), clrText = color(1010);
  FillRect(dc, d.m_rcText, clrBk);
  if (s.selected) {
    clrBk = color(13);
    clrText = color(14);
  }
  const CRect& row = d.m_rcText;
  if (s.rare) {
    dc.FillRect(&row, &GetHalftoneBrush(0));
    // Edge lines are left out towards a rare neighbour, so a run of rarely used items looks like
    // one panel with a single top line and a single bottom line.
    if (!s.prevRare) FillRect(dc, CRect(row.left, row.top, row.right, row.top + 1), color(16));
    if (!s.nextRare) FillRect(dc, CRect(row.left, row.bottom - 1, row.right, row.bottom), color(20));
  }
  CRect area = d.m_rcItem;
  // With something in the icon column the selection starts beside it; with an empty column it
  // covers the whole item and the column is removed only afterwards, for the text. For an item
  // from 0 to 200 with a column of 20, the fill runs from 21 or from 0, and the text then starts
  // at 27 or 26 after the two insets.
  if (s.HasColumnContent()) {
    area = WithoutIconColumn(area, c, s.rtl);
    area.left += 1;
  }
  // An unselected rare item is not filled, since that would hide the halftone pattern painted
  // above.
  if (s.selected || !s.rare) FillRect(dc, area, clrBk);
  if (!s.HasColumnContent()) area = WithoutIconColumn(area, c, s.rtl);
  area.DeflateRect(3, 3);
  area.DeflateRect(3, 0);
  {
    SavedText saved(dc, GetFont(FONT_NORMAL), clrText);
    const CString text(d.m_lpszText), accel(d.m_lpszAccel);
    if (!text.IsEmpty())
      DrawClassicText(dc, text, PlaceText(dc, text, area, s.rtl), s.rtl, s.enabled, GetDisabledTextStyle(),
                      color(20), color(16));
    if (!accel.IsEmpty()) {
      CRect r = PlaceText(dc, accel, area, s.rtl);
      const int w = dc.GetTextExtent(accel).cx;
      if (s.rtl) {
        r.left = area.left + 16;
        r.right = r.left + w;
      } else {
        // Keeps the accelerator clear of the submenu arrow. With the item's right edge at 200 the
        // area ends at 194, so the accelerator ends at 178, while the arrow's column starts at
        // 181.
        r.left = area.right - w - 16;
        r.right = area.right - 16;
      }
      DrawClassicText(dc, accel, r, s.rtl, s.enabled, GetDisabledTextStyle(), color(20), color(16));
    }
    if (s.popup) PaintSubmenuArrow(dc, d, false, clrText);
  }
  PaintMenuItemMark(dc, d, false);
  PaintMenuItemEditor(dc, d, false);
}

// Differs from the classic version in that the selection always covers the whole item, icon column
// included, and has a frame. The text keeps its colour when selected, and a disabled text is drawn
// once in the button shadow colour instead of being embossed.
void CSolPaintManagerXP::PaintMenuItem(CDC& dc, PaintMenuItemData& d) {
  if (d.m_rcItem.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const MenuItemState s(d);
  const int c = d.m_nIconWidth;
  const COLORREF clrMenu = color(2001);
  const COLORREF clrText = s.enabled ? color(1010) : CSolPaintManagerSystem::Get().SysColor(COLOR_BTNSHADOW);
  const CRect& row = d.m_rcText;
  const CRect column = s.rtl ? CRect(row.right - c, row.top, row.right, row.bottom)
                             : CRect(row.left, row.top, row.left + c, row.bottom);
  FillRect(dc, column, clrMenu);
  // With textOverIcons the text area is the full row, so the text may start over the icon column;
  // otherwise it starts beside the column.
  CRect textArea = s.textOverIcons ? row : WithoutIconColumn(row, c, s.rtl);
  FillRect(dc, textArea, clrMenu);
  if (s.selected) {
    FillRect(dc, d.m_rcItem, color(1001));
    Frame(dc, d.m_rcItem, color(2004));
  }
  textArea.DeflateRect(3, 1);
  if (s.rtl)
    textArea.right -= 5;
  else
    textArea.left += 5;
  {
    SavedText saved(dc, GetFont(FONT_NORMAL), clrText);
    const UINT flags = DT_SINGLELINE | (s.rtl ? DT_RIGHT | DT_RTLREADING : 0);
    const CString text(d.m_lpszText), accel(d.m_lpszAccel);
    if (!text.IsEmpty()) {
      CRect r = PlaceText(dc, text, textArea, s.rtl);
      dc.DrawText(text, &r, flags);
    }
    if (!accel.IsEmpty()) {
      CRect accelArea = textArea;
      accelArea.OffsetRect(s.rtl ? 5 : -5, 0);
      CRect r = PlaceText(dc, accel, accelArea, s.rtl);
      const int w = dc.GetTextExtent(accel).cx;
      if (s.rtl) {
        r.left = textArea.left + 5 + 16;
        r.right = r.left + w;
      } else {
        // With the row's right edge at 200, textArea ends at 197. An accelerator 40 wide then
        // covers 136 to 176, short of the arrow's column, which starts at 181 when the item ends
        // at 200 too.
        r.left = textArea.right - 5 - w - 16;
        r.right = r.left + w;
      }
      dc.DrawText(accel, &r, flags);
    }
    if (s.popup) PaintSubmenuArrow(dc, d, true, s.selected && s.split ? color(14) : clrText);
  }
  PaintMenuItemMark(dc, d, true);
  PaintMenuItemEditor(dc, d, true);
}

// Draws the arrow in one of two ways: as a glyph from the toolkit's table when bit 0x04 of
// m_nFlags2 is set, or as a character of the glyph font. The glyph way returns early, picks its
// own colours instead of clrText, and has the split line built into the glyph, so the split part
// below is skipped.
void CSolPaintManager::PaintSubmenuArrow(CDC& dc, PaintMenuItemData& d, bool bFlatLook, COLORREF clrText) {
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const MenuItemState s(d);
  CRect inner = d.m_rcItem;
  inner.DeflateRect(3, 3);
  // The column away from the icon column.
  CRect col = s.rtl ? CRect(inner.left, inner.top, inner.left + 16, inner.bottom)
                    : CRect(inner.right - 16, inner.top, inner.right, inner.bottom);
  // The side of the arrow column that faces the text, where a split item is divided. For a
  // left-to-right item from 0 to 200 the column is 181 to 197 and this edge is 181.
  const int innerEdge = s.rtl ? col.right : col.left;
  if (d.m_nFlags2 & 0x04) {
    // The arrow as a glyph, the split item's with its line, in place of the font's arrow.
    const kv::toolkit::ToolkitGlyphSet& glyphs = SolGetToolkitGlyphs();
    const COLORREF colors[2] = {0, !bFlatLook && s.selected ? color(14) : color(1010)};
    PaintGlyph(dc, col, s.split ? glyphs.MenuArrowWithLine() : glyphs.MenuArrow(), colors);
    return;
  }
  if (s.split) {
    if (s.selected) {
      // In a selected split item the arrow part runs from the dividing edge to the item's own
      // edge, 181 to 200 in the example above. The flat look gives it a fill of its own and a
      // line; the classic look paints the unselected background back, so the selection ends at the
      // divider.
      CRect part = s.rtl ? CRect(d.m_rcItem.left, d.m_rcItem.top, innerEdge, d.m_rcItem.bottom)
                         : CRect(innerEdge, d.m_rcItem.top, d.m_rcItem.right, d.m_rcItem.bottom);
      if (bFlatLook) {
        part.DeflateRect(0, 1);
        if (s.rtl)
          part.right += 1;
        else
          part.left -= 1;
        FillRect(dc, part, color(2003));
        FillRect(dc, CRect(innerEdge, part.top, innerEdge + 1, part.bottom), color(2004));
      } else if (s.rare) {
        dc.FillRect(&part, &GetHalftoneBrush(0));
      } else {
        FillRect(dc, part, color(1000));
      }
    } else {
      // An unselected split item shows only a two-pixel line around the dividing edge, 180 to 182
      // in the same example.
      Frame3d(dc, CRect(innerEdge - 1, inner.top, innerEdge + 1, inner.bottom), color(1006), color(1004));
    }
  }
  CRect r = col;
  if (s.rtl)
    r.right -= 2;
  else
    r.left += 2;
  SavedText saved(dc, GetFont(FONT_GLYPH), clrText);
  // The digits are character codes in the glyph font, chosen by reading direction, and are not
  // shown as numbers.
  dc.DrawText(CString(s.rtl ? L"3" : L"4"), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Draws the box around m_rcEditor, then its text. For a popup item the box is widened by one
// scroll-thumb width for the drop-down part, and that width is taken off again before the text is
// placed, so the text cannot run under the arrow. An empty m_rcEditor means the item has no
// editor.
void CSolPaintManager::PaintMenuItemEditor(CDC& dc, PaintMenuItemData& d, bool bFlatLook) {
  if (d.m_rcEditor.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const COLORREF clrButtonShadow = CSolPaintManagerSystem::Get().SysColor(COLOR_BTNSHADOW);
  const MenuItemState s(d);
  const bool pressed = (d.m_nFlags3 & 0x01) != 0;
  const int thumb = ::GetSystemMetrics(SM_CXHTHUMB);
  // The drop-down arrow is the glyph table's small triangle pointing down.
  auto paintArrow = [&](const CRect& part, COLORREF clr) {
    if (const CSolPaintManagerGlyph* pArrow = SolGetToolkitGlyphs().Get(37)) {
      const COLORREF colors[2] = {0, clr};
      PaintGlyph(dc, part, *pArrow, colors);
    }
  };
  CRect box = d.m_rcEditor;
  if (!bFlatLook) {
    box.left -= 2;
    box.top -= 2;
    box.right += 2;
    box.bottom += 3;
    CRect fill = box;
    if (s.popup) fill.right += thumb;
    FillRect(dc, fill, color(s.enabled ? 5 : 15));
    if (s.popup) {
      box.right += thumb;
      if (s.enabled) {
        PaintComboFrameData frame(d.m_pObject, box, s.selected, s.selected && pressed, true);
        frame.m_lParam = d.m_lParam;
        frame.m_nFlags2 |= 0x01;
        PaintComboFrame(dc, frame);
      } else {
        CRect narrowed = box;
        narrowed.DeflateRect(2, 2);
        Frame(dc, narrowed, color(5));
        paintArrow(CRect(box.right - thumb, box.top, box.right, box.bottom), color(18));
      }
      // The one-pixel inset and the removal of the drop-down part apply to the enabled and the
      // disabled box alike, so the text does not move when the state changes.
      box.DeflateRect(1, 1);
      box.right -= thumb;
    } else if (s.enabled) {
      Frame(dc, box, color(15));
      box.DeflateRect(1, 1);
      if (s.selected)
        Frame3d(dc, box, color(16), color(20));
      else
        Frame(dc, box, color(15));
    } else {
      CRect narrowed = box;
      narrowed.DeflateRect(2, 2);
      Frame(dc, narrowed, color(5));
    }
  } else {
    box.InflateRect(1, 2);
    if (s.popup) box.right += thumb;
    FillRect(dc, box, CSolPaintManagerSystem::Get().SysColor(s.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    COLORREF clrFrame = color(s.enabled ? 2010 : 2011);
    const CRect part(box.right - thumb, box.top + 1, box.right - 1, box.bottom - 1);
    // The drop-down part becomes a push button only while the item is both enabled and selected.
    // In other states the arrow is drawn straight on the box.
    if (s.popup && s.selected && s.enabled) {
      PaintPushButtonData button(d.m_pObject, true, part, L"", nullptr, true, true, pressed, false, true,
                                 true, false, false, 1 | 4, nullptr, false, 0, false);
      button.m_lParam = d.m_lParam;
      PaintPushButton(dc, button);
      clrFrame = color(2004);
    } else {
      if (s.enabled && !s.selected) {
        // At rest the box shows the face colour; the window colour comes with the pointer.
        CRect narrowed = box;
        narrowed.DeflateRect(2, 2);
        FillRect(dc, narrowed, color(15));
      }
      if (!s.popup && s.selected) clrFrame = color(2004);
    }
    Frame(dc, box, clrFrame);
    if (s.popup) {
      // Drawn after the button and the fills, which would otherwise cover it. The pressed colour
      // applies only while the item is selected.
      paintArrow(part, s.selected && pressed ? color(2006) : s.enabled ? color(18) : clrButtonShadow);
      box.right -= thumb;
    }
  }
  const CString text = d.m_strEditorText;
  if (text.IsEmpty()) return;
  CRect rcText = box;
  // The insets differ by look to make up for the different boxes. For a popup item with the editor
  // at 100 to 160 and a thumb of 17, both looks reach a box of 99 to 161 here, so the text runs
  // from 104 to 159; vertically it starts one pixel below the editor's top in both.
  rcText.left += 5;
  rcText.top += bFlatLook ? 3 : 2;
  rcText.right -= 2;
  rcText.bottom -= 2;
  // The system's own text colours: an editor shows what the edit window will.
  SavedText saved(dc, GetFont(FONT_NORMAL),
                  CSolPaintManagerSystem::Get().SysColor(s.enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
  // DT_NOPREFIX shows an ampersand in the editor's text as it is, unlike the item's caption, where
  // it marks the accelerator letter.
  dc.DrawText(text, &rcText, DT_SINGLELINE | DT_NOPREFIX | (s.rtl ? DT_RIGHT | DT_RTLREADING : 0));
}

// Places one box for the icon or glyph in the icon column, then layers fill, icon, tick or dot,
// and frame in that order. The frame comes last so that nothing covers it.
void CSolPaintManager::PaintMenuItemMark(CDC& dc, PaintMenuItemData& d, bool bFlatLook) {
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const MenuItemState s(d);
  const int c = d.m_nIconWidth;
  const CRect& item = d.m_rcItem;
  const CSize iconSize = s.icon ? d.m_pIcon->GetSize() : CSize(0, 0);
  int w = 16, h = 16;
  kv::toolkit::MenuIconBoxSize(s.icon, iconSize.cx, iconSize.cy, w, h);
  // The box starts at the item's corner on the icon side, centred vertically.
  CRect box(0, 0, w, h);
  box.OffsetRect(s.rtl ? item.right - w : item.left, item.top + (item.Height() - h) / 2);
  const COLORREF clrMarkFill = color(s.selected ? 2003 : 1001);
  int move;
  if (s.checkColumn) {
    // Centres the box in the half of the column away from the item's edge, less 2 pixels. With a
    // column of 48 and a box of 16 the move is 24 + (24 - 16) / 2 - 2 = 26.
    move = c / 2 + (c / 2 + box.left - box.right) / 2 - 2;
    if (s.checkBox) {
      // The check box takes the item's edge; the icon moves on beside it.
      const int n = item.Height();
      // As wide as it is high: an item 22 high gives a square of 20 by 20, one pixel inside the
      // item's edge. It is drawn for the checkBox flag alone, whatever checked and radio say.
      CRect square = s.rtl ? CRect(item.right - n + 1, item.top + 1, item.right - 1, item.bottom - 1)
                           : CRect(item.left + 1, item.top + 1, item.left + n - 1, item.bottom - 1);
      if (bFlatLook)
        FillRect(dc, square, clrMarkFill);
      else if (!square.IsRectEmpty())
        dc.FillRect(&square, &GetHalftoneBrush(0));
      const CPoint centre = square.CenterPoint();
      DrawCheckMark(dc, centre.x - 3, centre.y - 3, color(1010));
      if (bFlatLook)
        Frame(dc, square, color(2004));
      else
        Frame3d(dc, square, color(1006), color(1004));
    }
  } else {
    // Centres the box in the column: a column of 24 and a box of 16 give 4, or 3 in the flat look.
    // The XP icon painter adds that pixel back when it shifts the icon by one.
    move = (c + box.left - box.right) / 2 - (bFlatLook ? 1 : 0);
  }
  box.OffsetRect(s.rtl ? -move : move, 0);
  CRect mark = box;
  mark.InflateRect(2, 2);
  if (s.HasMark()) {
    if (bFlatLook)
      FillRect(dc, mark, clrMarkFill);
    else
      dc.FillRect(&mark, &GetHalftoneBrush(0));
  }
  if (!s.icon) {
    if (d.m_nCmdId) PaintCaptionButtonGlyph(dc, d.m_nCmdId, box, s.selected, false, s.enabled);
  } else if (bFlatLook) {
    CRect rest;
    // The mark state is passed as the pushed state, so a checked icon also takes the pushed
    // offset. The empty text means the remaining rectangle is of no use here.
    PaintMenuItemIconArea(dc, true, L"", d.m_pIcon, box, rest, 0, s.enabled, s.HasMark(), 0, s.rtl);
  } else {
    d.m_pIcon->Paint(dc.GetSafeHdc(), box.TopLeft(), s.enabled ? 0 : 1);
    // A selected command that is not a mark stands out as a raised button.
    if (s.selected && s.enabled && !s.HasMark()) Frame3d(dc, mark, color(1004), color(1006));
  }
  if (!s.HasMark()) return;
  // A tick or dot is drawn only without an icon; an icon shows its checked state by the fill and
  // frame around it. Radio wins when both flags are set.
  if (!s.icon) {
    const CPoint centre = box.CenterPoint();
    if (s.checked && !s.radio)
      DrawCheckMark(dc, centre.x - 3, centre.y - 3, color(1010));
    else
      DrawRadioDot(dc, centre.x - 3, centre.y - 3, color(1010));
  }
  if (bFlatLook)
    Frame(dc, mark, color(2004));
  else
    Frame3d(dc, mark, color(1006), color(1004));
}

// Hands back in rcText the space left for the text, even when there is no icon to draw. The icon's
// paint mode is 0 when enabled and 1 when disabled.
void CSolPaintManager::PaintMenuItemIconArea(CDC& dc, bool bHorizontal, LPCWSTR lpszText, CSolCmdIcon* pIcon,
                                             const CRect& rect, CRect& rcText, LPARAM, bool bEnabled,
                                             bool bPushed, UINT nAlign, bool bRightToLeft) {
  CPoint pt;
  if (!PlaceIcon(pIcon, bHorizontal, lpszText, rect, nAlign, bRightToLeft, pt, rcText)) return;
  if (bPushed) {
    CSize offset;
    GetPushedTextOffset(offset);
    pt.Offset(offset.cx, offset.cy);
  }
  pIcon->Paint(dc.GetSafeHdc(), pt, bEnabled ? 0 : 1);
}

void CSolPaintManagerXP::PaintMenuItemIconArea(CDC& dc, bool bHorizontal, LPCWSTR lpszText,
                                               CSolCmdIcon* pIcon, const CRect& rect, CRect& rcText, LPARAM,
                                               bool bEnabled, bool bPushed, UINT nAlign, bool bRightToLeft) {
  CPoint pt;
  if (!PlaceIcon(pIcon, bHorizontal, lpszText, rect, nAlign, bRightToLeft, pt, rcText)) return;
  if (bPushed) {
    CSize offset;
    GetPushedTextOffset(offset);
    pt.Offset(offset.cx, offset.cy);
  }
  // This look moves the icon one pixel down and one away from the icon side, on top of any pushed
  // offset.
  pt.Offset(bRightToLeft ? -1 : 1, 1);
  if (bEnabled) {
    pIcon->Paint(dc.GetSafeHdc(), pt, 0);
    return;
  }
  // A disabled command shows its shape in the look's shadow tint, or as a silhouette.
  CBrush brush;
  // Without the brush a disabled icon is not drawn at all, but rcText is already set, so the
  // caller can still place its text.
  if (!brush.CreateSolidBrush(GetColor(2002))) return;
  const COLORREF clrShadow = GetIconShadowColor();
  // A shadow colour of -1 means the look has no tint, and the icon is painted in mode 2 with the
  // brush. Otherwise the tint and factor are stored in the icon itself, written only when they
  // differ, and must be set before the paint in mode 3.
  if (clrShadow != COLORREF(-1)) {
    if (pIcon->GetShadowColor() != clrShadow) pIcon->SetShadowColor(clrShadow);
    const double factor = GetIconShadowFactor();
    if (pIcon->GetShadowFactor() != factor) pIcon->SetShadowFactor(factor);
    pIcon->Paint(dc.GetSafeHdc(), pt, 3, brush);
  } else {
    pIcon->Paint(dc.GetSafeHdc(), pt, 2, brush);
  }
}
