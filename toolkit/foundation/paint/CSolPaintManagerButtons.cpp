// Push buttons in both looks, the system-command glyphs drawn on them and the tool bar's
// chevron button. The classic look bevels with 3-D edges and embosses disabled text; the flat
// look frames in one colour on blended backgrounds. Both share one body, which the look's
// flag switches where they differ.
#include <algorithm>

#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerElementsShared.h"
#include "toolkit/foundation/paint/CSolPaintManagerXP.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/foundation/rules/ToolkitGlyphSet.h"

using namespace kv::toolkit::paint;

namespace {

// The system commands' glyphs in the toolkit's set: the large cross, the window frames, the
// bar and the question mark.
const CSolPaintManagerGlyph* SysCommandGlyph(UINT nSysCmd) {
  const kv::toolkit::ToolkitGlyphSet& glyphs = SolGetToolkitGlyphs();
  // The low four bits of a system command are used by Windows itself and are masked off, so 0xF063
  // is still found as SC_CLOSE. Other commands give null, which the callers test for.
  switch (nSysCmd & 0xFFF0) {
    case SC_CLOSE:
      return glyphs.Get(1);
    case SC_RESTORE:
      return glyphs.Get(7);
    case SC_CONTEXTHELP:
      return glyphs.Get(9);
    case SC_MINIMIZE:
      return glyphs.Get(6);
    case SC_MAXIMIZE:
      return glyphs.Get(8);
    default:
      return nullptr;
  }
}

const CSolPaintManagerGlyph& DropDownRight() { return SolGetToolkitGlyphs().DropDownArrowRight(); }

const CSolPaintManagerGlyph& DropDownLeft() { return SolGetToolkitGlyphs().DropDownArrowLeft(); }

const CSolPaintManagerGlyph& ExpandRight() { return SolGetToolkitGlyphs().ExpandChevron(); }

// Right to left when the caller says so, when the button's window or its parent is laid out
// right to left, or when the resources read right to left.
bool ButtonIsRightToLeft(const CSolPaintManager::PaintPushButtonData& d) {
  if (d.IsRightToLeft()) return true;
  if (d.m_pObject && d.m_pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
    HWND hWnd = static_cast<CWnd*>(d.m_pObject)->GetSafeHwnd();
    // Looks at two windows at most, the button's own and then its parent; a null parent ends the
    // loop early.
    for (int n = 0; hWnd && n < 2; ++n, hWnd = ::GetParent(hWnd))
      if (::GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) return true;
  }
  return g_ResourceManager->OnQueryLangLayout() != FALSE;
}

// The text without the first '&' and the position it marked (-1 for none).
CString WithoutMnemonic(const CString& text, int& nMnemonic) {
  // For "E&xit" this gives "Exit" and position 1. The position counts in the plain text, since one
  // character was removed exactly there.
  nMnemonic = text.Find(L'&');
  if (nMnemonic < 0) return text;
  CString plain = text;
  plain.Delete(nMnemonic, 1);
  return plain;
}

}  // namespace

const CSolPaintManagerGlyph* kv::toolkit::paint::CloseGlyph() { return SysCommandGlyph(SC_CLOSE); }
const CSolPaintManagerGlyph* kv::toolkit::paint::HelpGlyph() { return SysCommandGlyph(SC_CONTEXTHELP); }

// The record is changed by the call: the body clears state flags in it that must not show, so a
// caller that reuses the record has to set them again.
void CSolPaintManager::PaintPushButton(CDC& dc, PaintPushButtonData& data) {
  PaintPushButtonBody(dc, data, false);
}

void CSolPaintManagerXP::PaintPushButton(CDC& dc, PaintPushButtonData& data) {
  PaintPushButtonBody(dc, data, true);
}

// Paints from back to front: arrow area, button part with its frame, arrow glyph, icon or system
// glyph, text, focus rectangle. rcContent shrinks on the way, so each step gets the room the
// previous ones left. The DC's text colour, background colour and mode are put back at the end;
// the early return comes before they are touched.
void CSolPaintManager::PaintPushButtonBody(CDC& dc, PaintPushButtonData& d, bool bFlatLook) {
  if (d.m_rc.IsRectEmpty()) return;
  auto color = [&](int id) { return GetColor(id, d.m_pObject, d.m_lParam); };
  const bool bRtl = ButtonIsRightToLeft(d);
  if (!(d.m_nFlags & 0x20)) d.m_nFlags &= 0x6B;  // disabled: no hover, indeterminate or focus
  const bool bSeparated = (d.m_nFlags2 & 0x08) != 0, bDropPushed = (d.m_nFlags2 & 0x10) != 0;
  // On a divided classic button, pressing either part ends the hover look for the whole button.
  // The local flags below are read after this, so the order matters.
  if (!bFlatLook && bSeparated && ((d.m_nFlags & 0x08) || bDropPushed)) d.m_nFlags &= ~0x04;
  const bool bHorizontal = (d.m_nFlags & 0x01) != 0, bFlat = (d.m_nFlags & 0x02) != 0,
             bHot = (d.m_nFlags & 0x04) != 0, bPushed = (d.m_nFlags & 0x08) != 0,
             bEnabled = (d.m_nFlags & 0x20) != 0, bBorder = (d.m_nFlags & 0x40) != 0,
             bFocus = (d.m_nFlags & 0x80) != 0;
  const bool bBold = (d.m_nFlags2 & 0x01) != 0, bDropDown = (d.m_nFlags2 & 0x02) != 0,
             bTransparent = (d.m_nFlags2 & 0x04) != 0, bMultiLine = (d.m_nFlags2 & 0x20) != 0;
  const bool bGivenBk = d.m_clrBackground != COLORREF(-1);
  // A background colour given by the caller is filled even on a transparent button.
  const bool bFill = !bTransparent || bGivenBk;

  const COLORREF clrOldText = dc.GetTextColor(), clrOldBk = dc.GetBkColor();
  const int nOldMode = dc.SetBkMode(TRANSPARENT);

  // Background colours of the button part and the arrow area.
  COLORREF clrMain, clrArrow;
  if (bGivenBk) {
    clrMain = clrArrow = d.m_clrBackground;
  } else if (!bFlatLook) {
    clrMain = clrArrow = color(bHot || bPushed ? 1001 : 1000);
  } else if (!bHot && !bPushed && !bDropPushed) {
    clrMain = clrArrow = color(bFlat ? 1000 : 15);
  } else {
    clrMain = clrArrow = color(1001);
    // A flat divided button pressed without hover gets 2012 on the main part and 1000 on the
    // arrow. With hover it gets 2003 and 1001. When both parts are pressed, the arrow alone takes
    // the pressed colour, and an undivided button uses the main colour throughout.
    const COLORREF clrPushed = color(bHot ? 2003 : 2012);
    if (bPushed && !(bSeparated && bDropPushed)) clrMain = clrPushed;
    if (bDropPushed) clrArrow = clrPushed;
    if (bSeparated && bPushed && !bHot && !bDropPushed) clrArrow = color(1000);
    if (!bSeparated) clrArrow = clrMain;
  }
  // An undivided button sinks as one piece, so its arrow follows the main part as well as its own
  // flag.
  const bool bArrowPushed = (bPushed && !bSeparated) || bDropPushed;
  const COLORREF clrFrame = bHot || bPushed || bDropPushed || bFlat ? color(2004) : color(21);

  // rcWhole keeps the full rectangle, rcContent becomes what is left for icon and text, and
  // rcArrow stays empty without a drop-down.
  CRect rcWhole = d.m_rc, rcContent = d.m_rc, rcArrow(0, 0, 0, 0);
  const CSolPaintManagerGlyph& arrow = bHorizontal ? DropDownGlyph() : DropDownRight();
  if (bDropDown) {
    rcArrow = rcWhole;
    if (bHorizontal) {
      // The strip is the glyph plus 6 pixels: a glyph 5 wide gives 11. It lies on the left when
      // reading right to left; on a vertical button it is at the bottom in both directions.
      const int w = arrow.GetWidth() + 6;
      if (bRtl) {
        rcArrow.right = rcArrow.left + w;
        rcContent.left += w;
      } else {
        rcArrow.left = rcArrow.right - w;
        rcContent.right -= w;
      }
    } else {
      const int h = arrow.GetHeight() + 6;
      rcArrow.top = rcArrow.bottom - h;
      rcContent.bottom -= h;
    }
    // Since rcContent ends where the strip began, the overlap lets the two frames share one line
    // instead of drawing two side by side.
    if (bFlatLook && bSeparated) {
      // The arrow area overlaps the button part by one pixel.
      if (!bHorizontal)
        rcArrow.top -= 1;
      else if (bRtl)
        rcArrow.right += 1;
      else
        rcArrow.left -= 1;
    }
    // The flat look fills the arrow area separately when it is hot or dropped down, or when a
    // background was given; the classic look does so whenever it fills at all.
    const bool bFillArrow = bFlatLook ? ((bHot || bDropPushed) && bFill) || bGivenBk : bFill;
    if (bFillArrow) {
      if (!bFlatLook && bEnabled && bArrowPushed && bHot && !bGivenBk)
        dc.FillRect(&rcArrow, &GetHalftoneBrush(0));
      else
        FillRect(dc, rcArrow, clrArrow);
    }
    if (bSeparated) {
      if (bFlatLook) {
        // An arrow area at rest on a flat button has no frame until the pointer is over a bordered
        // button; when pressed, the border alone is enough.
        if ((bArrowPushed && (!bFlat || bBorder)) || (!bArrowPushed && (!bFlat || (bHot && bBorder))))
          Frame(dc, rcArrow, clrFrame);
      } else if (bArrowPushed) {
        if (!bFlat || bBorder) Frame3d(dc, rcArrow, color(1007), color(1005));
      } else if (!bFlat || (bHot && bBorder)) {
        Frame3d(dc, rcArrow, color(1004), color(1006));
      }
    }
  }
  // An undivided button is filled over its whole rectangle, including the arrow area painted
  // above. The arrow glyph therefore has to be drawn after this fill.
  const CRect rcMain = bDropDown && bSeparated ? rcContent : rcWhole;
  if (bFill) {
    // Hover was cleared above for a pressed divided button, so the halftone pattern appears just
    // on undivided ones. A given background colour replaces it.
    if (!bFlatLook && bEnabled && bPushed && bHot && !bGivenBk)
      dc.FillRect(&rcMain, &GetHalftoneBrush(0));
    else
      FillRect(dc, rcMain, clrMain);
  }
  // In the flat look an undivided button with its menu open is framed as pressed, even if bPushed
  // is not set.
  const bool bMainPushed = bPushed || (bFlatLook && bDropPushed && !bSeparated);
  if (bFlatLook) {
    if (bMainPushed) {
      if (!bFlat || bBorder) Frame(dc, rcMain, clrFrame);
    } else if (bFlat) {
      if (bHot && bBorder) Frame(dc, rcMain, clrFrame);
    } else {
      Frame(dc, rcMain, clrFrame);
      // On a divided button this second frame runs round both parts; on an undivided one it
      // retraces the first.
      if (bHot) Frame(dc, rcWhole, clrFrame);
    }
  } else if (!bPushed && !bFlat) {
    Frame3d(dc, rcMain, color(1004), color(1006));
    if (bHot) {
      // Under the pointer the outer edge is drawn over with a darker pair of colours and the bevel
      // moves in by one pixel. Both use rcWhole, so a divided button is framed as one.
      Frame3d(dc, rcWhole, color(1006), color(1008));
      CRect inner = rcWhole;
      inner.DeflateRect(1, 1);
      Frame3d(dc, inner, color(1004), color(1006));
    }
  } else if (!bPushed) {
    if (bHot && bBorder) Frame3d(dc, rcMain, color(1004), color(1006));
  } else if (!bFlat || bBorder) {
    Frame3d(dc, rcMain, color(1007), color(1005));
  }

  CSize offset;
  GetPushedTextOffset(offset);
  if (bDropDown) {
    CRect r = rcArrow;
    // The arrow moves with its own pressed state, while icon and text below follow the main part.
    if (bArrowPushed) r.OffsetRect(offset.cx, offset.cy);
    // Right to left, the rectangle is widened by one pixel depending on the parity of its width:
    // in the flat look 12 becomes 13, in the classic look 11 becomes 12.
    if (bRtl && (r.Width() % 2 == (bFlatLook ? 0 : 1))) r.right += 1;
    const COLORREF colors[2] = {0, bFlatLook ? color(bEnabled ? 18 : 16) : color(bEnabled ? 1010 : 1006)};
    PaintGlyph(dc, r, arrow, colors);
  }

  if (!rcContent.IsRectEmpty()) {
    const bool bContentPushed = bPushed || (bFlatLook && bDropPushed);
    if (d.m_pIcon && !d.m_pIcon->IsEmpty()) {
      // The icon takes its place beside the text and leaves the rest to it.
      const CRect rcButton = rcContent;
      PaintMenuItemIconArea(dc, bHorizontal, d.m_lpszText, d.m_pIcon, rcButton, rcContent, 0, bEnabled,
                            bContentPushed, d.m_dwAlignStyle, bRtl);
    } else {
      const CRect rcGlyph = rcContent;
      // Without an icon the text gets a small margin along the reading direction. The system glyph
      // uses rcGlyph, the rectangle before that margin, and so keeps the full room.
      const int nShrink = bFlatLook ? 3 : 2;
      if (bHorizontal)
        rcContent.DeflateRect(nShrink, 0);
      else
        rcContent.DeflateRect(0, nShrink);
      if (d.m_nSysCmd) PaintCaptionButtonGlyph(dc, d.m_nSysCmd, rcGlyph, false, bContentPushed, bEnabled);
    }
  }

  const CString text(d.m_lpszText);
  if (!rcContent.IsRectEmpty() && !text.IsEmpty()) {
    // Shifts rcContent itself, so the focus rectangle drawn at the end moves together with the
    // text.
    if (bPushed || (bFlatLook && bDropPushed)) rcContent.OffsetRect(offset.cx, offset.cy);
    dc.SetBkColor(clrMain);
    if (bFlatLook) dc.SetBkMode(TRANSPARENT);
    // Takes the first colour unless it is the "not given" value. Nested calls form a chain: a
    // pressed classic button tries the pressed text, then the hover text if hot, then the general
    // text, then colour 18.
    auto pick = [](COLORREF a, COLORREF b) { return a != COLORREF(-1) ? a : b; };
    COLORREF clrText;
    bool bEmboss = false;
    if (bFlatLook) {
      if (!bEnabled)
        clrText = pick(d.m_clrDisabledText, color(16));
      else if (bHot && bPushed)
        clrText = pick(d.m_clrPushedText, pick(d.m_clrText, color(2006)));
      else
        clrText = pick(d.m_clrText, color(18));
    } else if (!bEnabled) {
      clrText = pick(d.m_clrDisabledText, color(15));
      // Disabled text is embossed when the caller gave no colour for it and bit 1 of m_nFlags3 is
      // clear. With a colour of its own it is drawn once and plain.
      bEmboss = d.m_clrDisabledText == COLORREF(-1) && !(d.m_nFlags3 & 1);
    } else if (bPushed) {
      clrText =
          pick(d.m_clrPushedText, pick(bHot ? d.m_clrHoverText : COLORREF(-1), pick(d.m_clrText, color(18))));
    } else if (bHot) {
      clrText = pick(d.m_clrHoverText, pick(d.m_clrText, color(18)));
    } else {
      clrText = pick(d.m_clrText, color(18));
    }
    // The font: the record's (turned for a vertical button), else the look's.
    CFont turned;
    HFONT hFont = d.m_hFont;
    if (hFont && !bHorizontal) {
      LOGFONTW lf = {};
      // Angles count in tenths of a degree, so 2700 is 270 degrees and the text runs downwards. A
      // font that is already turned is used as it is; if turning fails, the record's font stays in
      // use.
      if (::GetObjectW(hFont, sizeof lf, &lf) && lf.lfEscapement == 0) {
        lf.lfEscapement = lf.lfOrientation = 2700;
        if (turned.CreateFontIndirect(&lf)) hFont = turned;
      }
    }
    if (!hFont)
      hFont = GetFont(bHorizontal ? (bBold ? FONT_BOLD : FONT_NORMAL)
                                  : (bBold ? FONT_BOLD_VERT_270 : FONT_NORMAL_VERT_270));
    SavedText saved(dc, hFont, clrText);
    const UINT nRtl = bRtl || (d.m_nFlags3 & 4) ? DT_RTLREADING : 0;
    int nMnemonic = -1;
    const CString plain = WithoutMnemonic(text, nMnemonic);
    const UINT nLines = bMultiLine ? DT_WORDBREAK : DT_SINGLELINE;
    // For several lines the width passed in is where DrawText wraps, and the height it returns
    // covers all of them. A single line needs no width.
    CRect measured(0, 0, bMultiLine ? rcContent.Width() : 0, 0);
    dc.DrawText(plain, &measured, DT_CALCRECT | nLines | nRtl);
    if (bHorizontal) {
      CRect t = rcContent;
      // The text is centred by moving the rectangle, since DT_VCENTER works on single lines alone.
      // With 22 pixels of room and text 13 high it moves down by 4. Bit 4 centres vertically, bit
      // 1 horizontally.
      if (d.m_dwAlignStyle & 4) t.OffsetRect(0, (rcContent.Height() - measured.Height()) / 2);
      if (d.m_dwAlignStyle & 1) t.OffsetRect((rcContent.Width() - measured.Width()) / 2, 0);
      const UINT nFlags = nLines | nRtl;
      if (bEmboss) {
        // The light copy goes first, one pixel down and right, so that the dark text drawn next
        // covers it where they overlap.
        CRect shifted = t;
        shifted.OffsetRect(1, 1);
        dc.SetTextColor(color(20));
        dc.DrawText(text, &shifted, nFlags);
        dc.SetTextColor(color(16));
      }
      // Draws the text with its '&', which DrawText turns into the underline; measuring used the
      // plain text.
      dc.DrawText(text, &t, nFlags);
    } else {
      LOGFONTW lf = {};
      ::GetObjectW(hFont, sizeof lf, &lf);
      // Text turned by 270 degrees reaches to the left of its starting point, so the rectangle
      // begins near the right edge. With 22 pixels of width and a font height of 12, x is 5 and r
      // starts 6 pixels before the right edge, or 4 after the deflation.
      const int x = (rcContent.Width() - abs(lf.lfHeight)) / 2;
      CRect r(rcContent.right - x - 1, rcContent.top, rcContent.right - x - 1 + rcContent.Width(),
              rcContent.bottom);
      r.DeflateRect(2, 2);
      // The mnemonic's place along the text, measured in the unturned font.
      int w1 = 0, w2 = 0, h = 0;
      CFont upright;
      lf.lfEscapement = lf.lfOrientation = 0;
      // A trailing '&' marks no character: its position equals the plain length, the widths stay 0
      // and no underline is drawn.
      if (nMnemonic >= 0 && nMnemonic < plain.GetLength() && upright.CreateFontIndirect(&lf)) {
        // The old font is selected again before upright goes out of scope, because its destructor
        // deletes the font.
        HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), upright);
        w1 = dc.GetTextExtent(plain.Left(nMnemonic)).cx;
        w2 = dc.GetTextExtent(plain.Left(nMnemonic + 1)).cx;
        h = dc.GetTextExtent(plain).cy;
        ::SelectObject(dc.GetSafeHdc(), hOld);
      }
      auto drawVertical = [&](int dx, int dy, COLORREF clr) {
        dc.SetTextColor(clr);
        CRect rr = r;
        rr.OffsetRect(dx, dy);
        // DT_NOCLIP is required, as the turned text falls outside the rectangle it starts from.
        // The '&' is already gone and DT_NOPREFIX turns prefix handling off, so the underline is
        // drawn by hand.
        dc.DrawText(plain, &rr, DT_NOCLIP | DT_SINGLELINE | DT_NOPREFIX);
        if (w2 > w1) {
          // The underline is a vertical line on the left, under the letters' feet. With content
          // from 78 to 100, h = 15 and x = 5, r runs from 96 to 114 and lx is 3 + 5 - 5 + 192 -
          // 114 - 1 = 80. It spans w1 to w2 along the text.
          const int lx = (rcContent.Width() - h) / 2 + x - 5 + 2 * r.left - r.right - 1 + dx;
          Line(dc, lx, r.top + w1 + dy, lx, r.top + w2 + dy, clr);
        }
      };
      if (bEmboss) drawVertical(1, 1, color(20));
      drawVertical(0, 0, bEmboss ? color(16) : clrText);
    }
  }
  if (bFocus) {
    // Follows what is left of rcContent, beside the icon and without the arrow strip; a button too
    // small for the 3-pixel inset shows no focus.
    CRect focus = rcContent;
    focus.DeflateRect(3, 3);
    if (!focus.IsRectEmpty()) dc.DrawFocusRect(&focus);
  }
  dc.SetBkMode(nOldMode);
  dc.SetBkColor(clrOldBk);
  dc.SetTextColor(clrOldText);
}

// Draws the classic glyph for a system command, and nothing for a command without one. bHover
// affects just the colour of an enabled glyph.
void CSolPaintManager::PaintCaptionButtonGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover,
                                               bool bPushed, bool bEnabled) {
  const CSolPaintManagerGlyph* pGlyph = SysCommandGlyph(nSysCmd);
  if (!pGlyph || rect.IsRectEmpty()) return;
  CRect r = rect;
  CSize offset;
  GetPushedTextOffset(offset);
  if (bPushed) r.OffsetRect(offset.cx, offset.cy);
  if (bEnabled) {
    const COLORREF colors[2] = {0, GetColor(bHover ? 14 : 1010)};
    PaintGlyph(dc, r, *pGlyph, colors);
    return;
  }
  // A disabled glyph looks engraved: the light copy lies one pixel down and right, and the dark
  // one is painted over it.
  CRect shifted = r;
  shifted.OffsetRect(1, 1);
  const COLORREF light[2] = {0, GetColor(1004)}, dark[2] = {0, GetColor(1006)};
  PaintGlyph(dc, shifted, *pGlyph, light);
  PaintGlyph(dc, r, *pGlyph, dark);
}

// Differs from the classic version in two ways: a disabled glyph is drawn once in a single colour,
// and a hovered one is raised above a shadow.
void CSolPaintManagerXP::PaintCaptionButtonGlyph(CDC& dc, UINT nSysCmd, const CRect& rect, bool bHover,
                                                 bool bPushed, bool bEnabled) {
  const CSolPaintManagerGlyph* pGlyph = SysCommandGlyph(nSysCmd);
  if (!pGlyph || rect.IsRectEmpty()) return;
  CRect r = rect;
  CSize offset;
  GetPushedTextOffset(offset);
  if (bPushed) r.OffsetRect(offset.cx, offset.cy);
  if (!bEnabled) {
    const COLORREF colors[2] = {0, GetColor(16)};
    PaintGlyph(dc, r, *pGlyph, colors);
    return;
  }
  // The shadow stays in place and the glyph moves 2 pixels up and left. Pressing cancels this, so
  // a pressed glyph has the pushed offset and no shadow.
  if (bHover && !bPushed) {
    const COLORREF shadow[2] = {0, GetColor(16)};
    PaintGlyph(dc, r, *pGlyph, shadow);
    r.OffsetRect(-2, -2);
  }
  const COLORREF colors[2] = {0, GetColor(1010)};
  PaintGlyph(dc, r, *pGlyph, colors);
}

// Returns 0 when the rectangle is empty or outside the clipping area, and 1 after painting. The
// background and frame come from PaintPushButton with an empty text and no icon; the arrow and
// chevron are then drawn on top, so that call must come first.
int CSolPaintManager::PaintBarChevronButton(CDC& dc, const CRect& rect, bool bHorizontal, bool bBarFullyShown,
                                            bool bEnabled, bool bPushed, bool bHover, CObject* pObject,
                                            LPARAM lParam, bool bTransparentBackground) {
  CRect r = rect;
  r.NormalizeRect();
  if (r.IsRectEmpty() || !dc.RectVisible(&r)) return 0;
  PaintPushButtonData button(pObject, true, r, L"", nullptr, true, bHover, bPushed, false, bEnabled, true,
                             false, false, 5, nullptr, false, 0, bTransparentBackground);
  // Set before painting because the body passes it to GetColor with each colour it asks for.
  button.m_lParam = lParam;
  PaintPushButton(dc, button);
  const bool bFlatLook = GetLookId() == 2;
  const COLORREF colors[2] = {0, GetColor(bEnabled ? 1010 : 20, pObject, lParam)};
  const CSolPaintManagerGlyph& arrow = bHorizontal ? DropDownGlyph() : DropDownLeft();
  const CSolPaintManagerGlyph& chevron = bHorizontal ? ExpandRight() : ExpandGlyphDown();
  CSize offset;
  GetPushedTextOffset(offset);
  const CSize pushed = bPushed ? offset : CSize(0, 0);
  // The distance from the edge is three times the pushed offset but at least 3: an offset of 1
  // gives 3, an offset of 2 gives 6.
  const int gap = std::max(3, int(3 * (bHorizontal ? offset.cy : offset.cx)));
  CPoint ptArrow, ptChevron;
  // The two glyphs sit at opposite ends: on a horizontal bar the arrow is at the bottom and the
  // chevron at the top, on a vertical bar the arrow is at the left and the chevron at the right.
  // Across the button they are centred, an arrow 5 wide in 11 pixels starting at 3.
  if (bHorizontal) {
    ptArrow = CPoint(r.left + (r.Width() - arrow.GetWidth()) / 2, r.bottom - gap - arrow.GetHeight());
    ptChevron = CPoint(r.left + (r.Width() - chevron.GetWidth()) / 2 + (bFlatLook ? 1 : 0), r.top + gap);
  } else {
    ptArrow = CPoint(r.left + gap, r.top + (r.Height() - arrow.GetHeight()) / 2);
    ptChevron = CPoint(r.right - gap - chevron.GetWidth(),
                       r.top + (r.Height() - chevron.GetHeight()) / 2 + (bFlatLook ? 1 : 0));
  }
  ptArrow.Offset(pushed.cx, pushed.cy);
  ptChevron.Offset(pushed.cx, pushed.cy);
  if (bEnabled) {
    PaintGlyphAt(dc, ptArrow.x, ptArrow.y, arrow, colors);
    // The chevron signals hidden buttons, so it is left out when the whole bar is shown.
    if (!bBarFullyShown) PaintGlyphAt(dc, ptChevron.x, ptChevron.y, chevron, colors);
  } else {
    const COLORREF dark[2] = {0, GetColor(16, pObject, lParam)};
    // When disabled, colors holds the light colour for the classic look's shifted copy, drawn
    // before the dark arrow. The flat look draws the dark arrow alone, and neither look draws the
    // chevron.
    if (!bFlatLook) PaintGlyphAt(dc, ptArrow.x + 1, ptArrow.y + 1, arrow, colors);
    PaintGlyphAt(dc, ptArrow.x, ptArrow.y, arrow, dark);
  }
  return 1;
}
