// Grippers and captions of control bars in both looks: raised lines or a dotted strip for a
// plain gripper, a gradient or flat caption with its text otherwise.
#include "toolkit/foundation/paint/CSolBarCaptionPaintQuery.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerElementsShared.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"

using namespace kv::toolkit::paint;

// Both PaintGripper versions call this last, over the finished background, so it adds only text.
// Vertical captions, bars that cut their text and all others each take their own branch.
void CSolPaintManager::PaintCaptionText(CDC& dc, PaintCaptionData& d, int nColorIndex, int nFont) {
  const CString text(d.m_lpszText);
  const CRect& t = d.m_rcText;
  if (text.IsEmpty() || t.IsRectEmpty()) return;
  const bool bVertical = (d.m_nFlags & 4) != 0, bRtl = (d.m_nFlags2 & 4) != 0;
  CFont& font = GetFont(nFont);
  // SavedText covers font, colour and background mode but not the clip area, which the vertical
  // branch changes; SaveDC covers that. The early return stands before it, so every save is
  // matched by the restore.
  const int nSaved = dc.SaveDC();
  SavedText saved(dc, font, GetColor(nColorIndex, d.m_pObject, d.m_lParam));
  if (bVertical) {
    LOGFONTW lf = {};
    font.GetLogFont(&lf);
    // The part of the caption above the text stays untouched.
    const CRect above(d.m_rcCaption.left, d.m_rcCaption.top, d.m_rcCaption.right, t.top);
    if (!above.IsRectEmpty()) dc.ExcludeClipRect(&above);
    // The rectangle starts near the text area's bottom edge, for a font that runs upwards from
    // there, hence DT_NOCLIP. With an area of (10, 20, 30, 120) and lfHeight -11 it ends as (15,
    // 119, 31, 215).
    CRect r(0, 0, t.Width(), t.Height());
    r.OffsetRect(t.left + 1 + (t.Width() - abs(lf.lfHeight)) / 2, t.bottom);
    r.DeflateRect(2, 2);
    r.OffsetRect(-2, -3);
    dc.DrawText(text, &r, DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  } else if (const auto* pBar = dynamic_cast<const CSolBarCaptionPaintQuery*>(d.m_pObject);
             pBar && pBar->IsCaptionTextCutInMiniFrame()) {
    // Characters go from the end until the rest fits the text's width (the longest such start,
    // found by halving: the extent grows with the length).
    int nFit = 0, nOver = text.GetLength() + 1;
    // nFit characters always fit and nOver never do, so n stays between 1 and the text's length.
    // With 5 characters of which 3 fit, the pair goes (0, 6), (3, 6), (3, 4) and stops.
    while (nOver - nFit > 1) {
      const int n = nFit + (nOver - nFit) / 2;
      if (dc.GetTextExtent(text.GetString(), n).cx <= t.Width())
        nFit = n;
      else
        nOver = n;
    }
    CRect r = t;
    dc.DrawText(text.Left(nFit), &r, DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | (bRtl ? DT_RIGHT : 0));
  } else {
    CRect r = t;
    dc.DrawText(text, &r, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | (bRtl ? DT_RIGHT : 0));
  }
  // Brings back the clip area; SavedText's destructor runs after this and sets the same old values
  // again.
  dc.RestoreDC(nSaved);
}

void CSolPaintManager::PaintGripper(CDC& dc, PaintCaptionData& d) {
  if (d.m_rcCaption.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const bool bActive = (d.m_nFlags & 1) != 0, bNoDeflate = (d.m_nFlags & 2) != 0,
             bVertical = (d.m_nFlags & 4) != 0, bTextCaption = (d.m_nFlags & 8) != 0,
             bRtl = (d.m_nFlags2 & 4) != 0;
  CRect r = d.m_rcCaption;
  // Bits 2 and 8 both clear mean no caption, so this branch returns without drawing text.
  if (!bNoDeflate && !bTextCaption) {
    // A plain gripper: two raised lines, three pixels wide and three apart.
    const COLORREF light = color(1004), dark = color(1006);
    if (bVertical) {
      // With r.left at 0 the lines span x 4 to 7 and 10 to 13, right edges excluded.
      for (int n = 0; n < 2; ++n)
        Frame3d(dc, CRect(r.left + 4 + 6 * n, r.top + 1, r.left + 7 + 6 * n, r.bottom), light, dark);
    } else {
      r.left += 1;
      r.right -= 1;
      for (int n = 0; n < 2; ++n)
        Frame3d(dc, CRect(r.left, r.top + 4 + 6 * n, r.right, r.top + 7 + 6 * n), light, dark);
    }
    return;
  }
  if (!bNoDeflate) r.DeflateRect(1, 1);
  int nTextColor = 14;
  if (bTextCaption) {
    // Bit 2 gives a text caption the active colours even when the bar is inactive.
    const bool bOn = bActive || bNoDeflate;
    nTextColor = bOn ? 9 : 19;
    const COLORREF first = color(bOn ? 2 : 3), second = color(bOn ? 27 : 28);
    if (CSolPaintManagerSystem::Get().DisplayBitsPerPixel() > 8) {
      // Right-to-left swaps the two colours of a horizontal gradient only; a vertical one ignores
      // the direction.
      if (!bVertical && bRtl)
        FillGradientRect(dc, r, second, first, FALSE);
      else
        FillGradientRect(dc, r, first, second, bVertical ? TRUE : FALSE);
    } else {
      FillRect(dc, r, first);
    }
  } else {
    FillRect(dc, r, color(13));
  }
  PaintCaptionText(dc, d, nTextColor,
                   bTextCaption ? (bVertical ? FONT_SMALL_FIRST + 2 : FONT_SMALL_FIRST)
                                : (bVertical ? FONT_SMALL_FIRST + 5 : FONT_SMALL_FIRST + 3));
}

void CSolPaintManagerXP::PaintGripper(CDC& dc, PaintCaptionData& d) {
  if (d.m_rcCaption.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const bool bActive = (d.m_nFlags & 1) != 0, bBit1 = (d.m_nFlags & 2) != 0,
             bVertical = (d.m_nFlags & 4) != 0, bTextCaption = (d.m_nFlags & 8) != 0;
  if (bTextCaption || bBit1) {
    // Bit 2 of m_nFlags2 suppresses only this fill; the frame and the text are still drawn.
    if (!(d.m_nFlags2 & 2)) FillRect(dc, d.m_rcCaption, color(bTextCaption ? (bActive ? 13 : 2000) : 16));
    if (bTextCaption && !bActive) Frame(dc, d.m_rcCaption, color(16));
    PaintCaptionText(dc, d, bActive || !bTextCaption ? 9 : 18,
                     bTextCaption ? (bVertical ? FONT_SMALL_FIRST + 2 : FONT_SMALL_FIRST)
                                  : (bVertical ? FONT_SMALL_FIRST + 5 : FONT_SMALL_FIRST + 3));
    return;
  }
  CRect r = d.m_rcCaption;
  r.DeflateRect(1, 1);
  FillRect(dc, r, color(1000));
  // The dotted strip: an 8 x 8 pattern of lines on every second row or column.
  CBitmap pattern;
  if (CSolPaintManagerSystem::Get().DisplayBitsPerPixel() > 8) {
    CDC memory;
    // The bitmap must match dc: a new memory DC holds a monochrome one. On failure the plain fill
    // above remains.
    if (!memory.CreateCompatibleDC(&dc) || !pattern.CreateCompatibleBitmap(&dc, 8, 8)) return;
    CBitmap* pOld = memory.SelectObject(&pattern);
    memory.FillSolidRect(0, 0, 8, 8, color(1000));
    const COLORREF s = color(16), f = color(15);
    // One third colour 16 and two thirds colour 15: components 90 and 240 give (90 + 480) / 3 =
    // 190.
    const COLORREF line = memory.GetNearestColor(RGB((GetRValue(s) + 2 * GetRValue(f)) / 3,
                                                     (GetGValue(s) + 2 * GetGValue(f)) / 3,
                                                     (GetBValue(s) + 2 * GetBValue(f)) / 3));
    for (int i = 0; i < 8; i += 2) {
      if (bVertical)
        memory.FillSolidRect(0, i, 8, 1, line);
      else
        memory.FillSolidRect(i, 0, 1, 8, line);
    }
    // The bitmap must leave the memory DC before that DC goes and the brush is made from it.
    memory.SelectObject(pOld);
  } else {
    static const WORD kBits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    if (!pattern.CreateBitmap(8, 8, 1, 1, kBits)) return;
  }
  CBrush brush;
  if (!brush.CreatePatternBrush(&pattern)) return;
  CRect strip = d.m_rcCaption;
  // The strip is 4 pixels thick whatever the caption's thickness: a vertical caption (0, 0, 20,
  // 100) gives (5, 2, 9, 98).
  if (bVertical) {
    strip.DeflateRect(5, 2);
    strip.right = strip.left + 5 - 1;
  } else {
    strip.OffsetRect(1, 0);
    strip.DeflateRect(2, 5);
    strip.bottom = strip.top + 5 - 1;
  }
  if (strip.IsRectEmpty()) return;
  CBrush* pOldBrush = dc.SelectObject(&brush);
  // Only the monochrome pattern uses the DC's background colour, for its set bits; the coloured
  // one ignores it.
  const COLORREF clrOldBk = dc.SetBkColor(color(2001));
  dc.PatBlt(strip.left, strip.top, strip.Width(), strip.Height(), 0xA000C9);
  dc.SetBkColor(clrOldBk);
  dc.SelectObject(pOldBrush);
}
