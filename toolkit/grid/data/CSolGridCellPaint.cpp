// The cell base's painting, layout and hit testing: the layout arithmetic is the rules'
// (CalcGridCellLayout), the colours, fonts, focus and selection come from the grid through its
// host interface, and the glyphs from the toolkit's glyph set.
#include <algorithm>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/controls/popup/CSolPopupBaseWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/ISolGridCellHost.h"
#include "toolkit/grid/rules/GridCellRules.h"

using namespace kv::toolkit;

namespace {

// Shared by all cells in the process and null until SetLookup is called. While it is null, Of
// finds no host, colours come from the system and the host-dependent steps are skipped.
ISolGridCellHost::Lookup g_lookup = nullptr;

IntRect ToInt(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
RECT ToRect(const IntRect& r) { return {r.left, r.top, r.right, r.bottom}; }
// Inverted rectangles count as empty too, not just those of zero width or height.
bool NoArea(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The grid's glyphs by their numbers (0-3 the focus arrows, 34 and 35 the spin arrows, 38 the
// dots, 39-42 the sort arrows), which count from the toolkit set's third entry (the set begins
// with an empty glyph and a cross), painted centred in the rectangle.
constexpr int kGridGlyphBase = 2;

// The number is shifted by the base before the lookup, so glyph 38 is entry 40 of the toolkit set.
// An unknown number, or a missing paint manager, paints nothing. The colour array must cover each
// index the glyph uses.
void PaintGlyph(CDC& dc, const RECT& rc, int nGlyph, const COLORREF* pColors) {
  const CSolPaintManagerGlyph* glyph = SolGetToolkitGlyphs().Get(nGlyph + kGridGlyphBase);
  if (!glyph || !g_PaintManager.Get()) return;
  g_PaintManager->PaintGlyph(dc, CRect(rc), *glyph, pColors);
}

COLORREF HostColor(ISolGridCellHost* host, int nIndex) {
  return host ? host->GetHostColor(nIndex) : ::GetSysColor(nIndex);
}

// The sample every measured height is at least as high as; made once.
const CString& SampleText() {
  static const CString sample(
      L"AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz0123456789;[]{}\\/=+-_*&^%$#@!~");
  return sample;
}

// Selects a font into the context for the lifetime of the object.
class FontScope {
public:
  // A null font selects nothing, and the context keeps the font it had. The object has to go out
  // of scope while the context is still valid.
  FontScope(CDC& dc, HFONT hFont)
      : m_hDC(dc.GetSafeHdc()), m_hOld(hFont ? ::SelectObject(m_hDC, hFont) : nullptr) {}
  ~FontScope() {
    if (m_hOld) ::SelectObject(m_hDC, m_hOld);
  }

private:
  // Declared before m_hOld on purpose: members are initialised in declaration order, and the
  // initialiser of m_hOld already uses this handle.
  HDC m_hDC;
  HGDIOBJ m_hOld;
};

}  // namespace

void ISolGridCellHost::SetLookup(Lookup pfnLookup) { g_lookup = pfnLookup; }

ISolGridCellHost* ISolGridCellHost::Of(const CSolGridWnd& wndGrid) {
  return g_lookup ? g_lookup(wndGrid) : nullptr;
}

// TRUE means the background is dealt with, also for a cell without area. Without flag 0x200 the
// cell paints nothing and returns FALSE, leaving the background to the caller; with it, it draws a
// raised button face.
BOOL CSolGridCell::PaintBackground(CSolGridWnd& wndGrid, CDC& dc, LONG, LONG, LONG, LONG, INT, INT,
                                   const RECT&, const RECT& rcCell, const RECT&, DWORD,
                                   DWORD dwHelperPaintFlags) const {
  if (NoArea(rcCell)) return TRUE;
  if (!(dwHelperPaintFlags & 0x200)) return FALSE;
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  dc.FillSolidRect(&rcCell, HostColor(host, COLOR_BTNFACE));
  dc.Draw3dRect(&rcCell, HostColor(host, COLOR_BTNHIGHLIGHT), HostColor(host, COLOR_BTNSHADOW));
  return TRUE;
}

// Gathers everything the layout rule needs, runs it and hands the parts back through the reference
// arguments. Paint and HitTest both go through here, so what is drawn and what can be hit come
// from the same arithmetic. A new part must be added in both places.
void CSolGridCell::CalcLayout(DWORD dwCellStyle, RECT& rcCellIcon, RECT& rcCellText, RECT& rcSortArrow,
                              RECT& rcFocusArrow, RECT& rcCheck, RECT& rcButtonEllipsis,
                              RECT& rcButtonDropdown, RECT& rcButtonUp, RECT& rcButtonDown,
                              const CSize& sizeIcon, const CSize& sizeCheck, CSolGridWnd& wndGrid, CDC& dc,
                              LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                              INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                              const RECT& rcVisibleRange, DWORD dwAreaFlags, DWORD dwHelperPaintFlags,
                              RECT* prcRest, INT* pnFocusGlyph) const {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  GridCellLayoutInput in;
  in.style = dwCellStyle;
  in.areaCode = int(dwAreaFlags);
  in.colSide = nColType;
  in.rowSide = nRowType;
  if (host) {
    const CPoint focus = host->GetHostFocusCell();
    // A cell with a nonzero column type compares its row with the focus row, and one with only a
    // nonzero row type compares its column. A row header in row 4 is in line when the focus is at
    // row 4, whatever the column. Data cells never are.
    in.inFocusLine = nColType != 0 ? nRowNo == focus.y : nRowType != 0 && nColNo == focus.x;
  }
  if (LPCWSTR buffer = GetTextBuffer()) {
    in.hasText = *buffer != L'\0';
  } else {
    CString text;
    GetText(text);
    in.hasText = !text.IsEmpty();
  }
  const CSize focusArrow = GetFocusArrowSize(&wndGrid, nColNo, nRowNo, nColType, nRowType);
  const CSize sortArrow = GetSortArrowSize(&wndGrid, nColNo, nRowNo, nColType, nRowType);
  in.focusArrow = {int(focusArrow.cx), int(focusArrow.cy)};
  in.sortArrow = {int(sortArrow.cx), int(sortArrow.cy)};
  in.icon = {int(sizeIcon.cx), int(sizeIcon.cy)};
  in.check = {int(sizeCheck.cx), int(sizeCheck.cy)};
  // The three widths differ only in the button number. A width of 0 means that the button is not
  // shown, so the layout needs no separate flag for it.
  auto width = [&](int button) {
    return GetButtonWidth(button, wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType,
                          nRowType, rcCellExtra, rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
  };
  // Both spin buttons share one width, so asking for number 2, the upper one, is enough.
  in.spinWidth = width(2);
  in.dropDownWidth = width(1);
  in.ellipsisWidth = width(0);
  const CRect margins = GetTextMargins(&wndGrid, nColNo, nRowNo, nColType, nRowType);
  const CRect padding = GetTextPadding(&wndGrid, nColNo, nRowNo, nColType, nRowType);
  in.textMargins = {int(margins.left), int(margins.top), int(margins.right), int(margins.bottom)};
  in.textPadding = {int(padding.left), int(padding.top), int(padding.right), int(padding.bottom)};
  const GridCellLayout l = CalcGridCellLayout(in, ToInt(rcCell));
  rcCellIcon = ToRect(l.icon);
  rcCellText = ToRect(l.text);
  rcSortArrow = ToRect(l.sortArrow);
  rcFocusArrow = ToRect(l.focusArrow);
  rcCheck = ToRect(l.check);
  rcButtonEllipsis = ToRect(l.ellipsis);
  rcButtonDropdown = ToRect(l.dropDown);
  rcButtonUp = ToRect(l.spinUp);
  rcButtonDown = ToRect(l.spinDown);
  // The remaining area and the focus glyph are optional: Paint passes null for the first, while
  // HitTest asks for both.
  if (prcRest) *prcRest = ToRect(l.rest);
  if (pnFocusGlyph) *pnFocusGlyph = l.focusGlyph;
}

// Returns the system's scroll bar width if the rule says the button is shown now, otherwise 0.
// Without a host there is no focus or selection to judge by, so no button takes up space.
INT CSolGridCell::GetButtonWidth(INT nButtonType, CSolGridWnd& wndGrid, CDC&, LONG, LONG, LONG nColNo,
                                 LONG nRowNo, INT nColType, INT nRowType, const RECT&, const RECT&,
                                 const RECT&, DWORD, DWORD dwHelperPaintFlags) const {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (!host) return 0;
  const CPoint focus = host->GetHostFocusCell();
  GridButtonContext ctx;
  // Each test asks for a data line of its own kind first, since a header may carry a number equal
  // to the focus. With the focus at column 2, row 5, the data cell at column 2, row 7 has
  // focusColumn set but focusRow and focusCell clear.
  ctx.focusColumn = nColType == 0 && nColNo == focus.x;
  ctx.focusRow = nRowType == 0 && nRowNo == focus.y;
  ctx.focusCell = ctx.focusColumn && ctx.focusRow;
  ctx.selected = nColType == 0 && nRowType == 0 && host->IsHostCellSelected(int(nColNo), int(nRowNo));
  ctx.paintFlags = dwHelperPaintFlags;
  return IsGridCellButtonShown(nButtonType, GetStyle(), host->GetGridStyle(), ctx)
             ? ::GetSystemMetrics(SM_CXVSCROLL)
             : 0;
}

// Returns the highlight text colour or COLORREF(-1), which means that the context's own colour is
// to stay. PaintText and Paint both test for that value before using the result.
COLORREF CSolGridCell::GetTextColor(const CSolGridWnd& wndGrid, CDC&, LONG, LONG, LONG nColNo, LONG nRowNo,
                                    INT, INT, const RECT&, const RECT&, const RECT&, DWORD dwAreaFlags,
                                    DWORD dwHelperPaintFlags) const {
  // Without flag 0x40 no highlight applies at all, whatever the other flags say or the selection
  // is.
  if (!(dwHelperPaintFlags & 0x40)) return COLORREF(-1);
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  const COLORREF highlight = HostColor(host, COLOR_HIGHLIGHTTEXT);
  if (dwHelperPaintFlags & 0x180) return highlight;
  // Outside area 0x100 the host's selection decides; inside it the low six paint flags do. Flags
  // in 0x180 have already settled the matter above for both.
  if (!(dwAreaFlags & 0x100)) {
    if (host && host->IsHostCellSelected(int(nColNo), int(nRowNo))) return highlight;
  } else if (dwHelperPaintFlags & 0x3F) {
    return highlight;
  }
  return COLORREF(-1);
}

HFONT CSolGridCell::GetCellFont(const CSolGridWnd& wndGrid, LONG, LONG, LONG nColNo, LONG nRowNo,
                                INT nColType, INT nRowType, DWORD dwAreaFlags) const {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  // The host interface takes a non-const cell, while painting and measuring are const, hence the
  // cast.
  return host ? host->GetCellFontFor(const_cast<CSolGridCell*>(this), nColNo, nRowNo, nColType, nRowType,
                                     dwAreaFlags)
              : nullptr;
}

namespace {

// The text a cell shows: its number on an outer cell that asks for it, else its buffer, else
// its text.
CString ShownText(const CSolGridCell& cell, const CSolGridWnd& wndGrid, LONG nVisibleColNo,
                  LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                  DWORD dwAreaFlags) {
  CString text;
  // The number replaces the text only if all three hold: the area flag, the style bit and a
  // nonzero type. The number is returned even if it comes out empty, without falling back on the
  // text.
  if ((dwAreaFlags & 0x100) && (cell.GetStyle() & CSolGridCell::kNumberText) && (nColType || nRowType)) {
    cell.GetNumberText(text, &wndGrid, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
                       dwAreaFlags);
    return text;
  }
  // An empty buffer is treated like no buffer, so GetText still gets its chance.
  if (LPCWSTR buffer = cell.GetTextBuffer())
    if (*buffer) return CString(buffer);
  cell.GetText(text);
  return text;
}

}  // namespace

// Measures the shown text on one line. The height never falls below that of the sample, so an
// empty cell still gets a full line of height with a width of 0.
void CSolGridCell::MeasureText(CSize& size, const CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                               LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                               DWORD dwAreaFlags) const {
  size = CSize(0, 0);
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  HFONT font =
      GetCellFont(wndGrid, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType, dwAreaFlags);
  // The grid's font stands in when the cell has none. ShowExpandWindow passes a fresh window
  // context, which would otherwise measure with its default font.
  if (!font && host) font = host->GetHostFont();
  FontScope scope(dc, font);
  const CString text = ShownText(*this, wndGrid, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType,
                                 nRowType, dwAreaFlags);
  RECT rc = {0, 0, 0, 0};
  if (!text.IsEmpty()) {
    ::DrawTextW(dc.GetSafeHdc(), text.GetString(), text.GetLength(), &rc, DT_CALCRECT | DT_SINGLELINE);
    size.cx = rc.right - rc.left;
    size.cy = rc.bottom - rc.top;
  }
  RECT sample = {0, 0, 0, 0};
  ::DrawTextW(dc.GetSafeHdc(), SampleText().GetString(), SampleText().GetLength(), &sample,
              DT_CALCRECT | DT_SINGLELINE);
  // A text of 60 by 13 with a sample 16 high gives 60 by 16. Texts without tall letters or
  // descenders thus get the same height as the others.
  size.cy = std::max<LONG>(size.cy, sample.bottom - sample.top);
}

void CSolGridCell::PaintSortArrow(const RECT& rcSortArrow, CSolGridWnd& wndGrid, CDC& dc, LONG, LONG, LONG,
                                  LONG, INT nColType, INT nRowType, const RECT&, const RECT&, const RECT&,
                                  DWORD, DWORD) const {
  // Data cells have no sort arrow, even with the style bit set. RectVisible drops the work for
  // rectangles outside the clipping region.
  if (!dc.RectVisible(&rcSortArrow) || (nColType == 0 && nRowType == 0) || !(GetStyle() & kSortArrow)) return;
  const bool descending = (GetStyle() & kSortDescending) != 0;
  // The column type picks the pair: 39 ascending and 40 descending for column headers, 41 and 42
  // for cells with a nonzero column type.
  const int glyph = nColType == 0 ? (descending ? 40 : 39) : (descending ? 42 : 41);
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  const COLORREF colors[4] = {0, HostColor(host, COLOR_BTNSHADOW), HostColor(host, COLOR_BTNHIGHLIGHT),
                              HostColor(host, COLOR_3DDKSHADOW)};
  PaintGlyph(dc, rcSortArrow, glyph, colors);
}

// Paints face, glyph and edge in that order. A disabled button is never drawn sunken, even if it
// is marked as pressed.
void CSolGridCell::PaintButton(const RECT& rcButton, INT nButtonType, BOOL bPressed, BOOL bEnabled,
                               CSolGridWnd& wndGrid, CDC& dc, LONG, LONG, LONG, LONG, INT, INT, const RECT&,
                               const RECT&, const RECT&, DWORD, DWORD) const {
  if (!dc.RectVisible(&rcButton)) return;
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  const COLORREF face = HostColor(host, COLOR_BTNFACE), light = HostColor(host, COLOR_BTNHIGHLIGHT),
                 shadow = HostColor(host, COLOR_BTNSHADOW), text = HostColor(host, COLOR_BTNTEXT);
  dc.FillSolidRect(&rcButton, face);
  const bool sunken = bEnabled && bPressed;
  // The glyph keeps two pixels clear of the edge and moves down one when pressed: a 17 by 20
  // button at the origin puts it in 2..15 by 2..18, or 3..19 vertically when sunken.
  CRect glyphRect(rcButton);
  glyphRect.DeflateRect(2, 2);
  if (sunken) glyphRect.OffsetRect(0, 1);
  // Indexed by button type: ellipsis, drop-down, spin up, spin down. A type outside 0 to 3 gets a
  // face and an edge but no glyph, so the table is not read past its end.
  static const int kGlyphs[4] = {38, 1, 34, 35};
  if (nButtonType >= 0 && nButtonType < 4) {
    const int glyph = kGlyphs[nButtonType];
    if (bEnabled) {
      const COLORREF colors[2] = {0, text};
      PaintGlyph(dc, glyphRect, glyph, colors);
    } else {
      // The disabled look takes two passes: a light copy one pixel down and to the right, then the
      // shadow-coloured glyph over it. In the reverse order the light copy would cover parts of
      // the glyph.
      const COLORREF embossed[2] = {0, light};
      CRect shifted(glyphRect);
      shifted.OffsetRect(1, 1);
      PaintGlyph(dc, shifted, glyph, embossed);
      const COLORREF dim[2] = {0, shadow};
      PaintGlyph(dc, glyphRect, glyph, dim);
    }
  }
  if (sunken)
    dc.Draw3dRect(&rcButton, shadow, light);
  else
    dc.Draw3dRect(&rcButton, light, shadow);
}

void CSolGridCell::PaintIcon(CSolCmdIcon* pIcon, const RECT& rcIcon, CSolGridWnd&, CDC& dc, LONG, LONG, LONG,
                             LONG, INT, INT, const RECT&, const RECT&, const RECT&, DWORD, DWORD) const {
  if (!pIcon || !dc.RectVisible(&rcIcon)) return;
  // Only the top left corner is passed on, so the rectangle sets the position and does not scale
  // the icon.
  pIcon->Paint(dc.GetSafeHdc(), POINT{rcIcon.left, rcIcon.top});
}

void CSolGridCell::PaintCheck(const RECT& rcCheck, CSolGridWnd&, CDC& dc, LONG, LONG, LONG, LONG, INT, INT,
                              const RECT&, const RECT&, const RECT&, DWORD, DWORD) const {
  if (!dc.RectVisible(&rcCheck)) return;
  UINT state = DFCS_FLAT;
  // The kind is a value within the mask, not a set of separate bits: 0x30000 is the three-state
  // box, not a check box and a radio button at once. With no kind set, nothing is drawn.
  switch (GetStyle() & kCheckKindMask) {
    case 0x10000:
      state |= DFCS_BUTTONCHECK;
      break;
    case 0x20000:
      state |= DFCS_BUTTONRADIO;
      break;
    case 0x30000:
      state |= DFCS_BUTTON3STATE;
      break;
    default:
      return;
  }
  if (GetStyle() & kChecked) state |= DFCS_CHECKED;
  // DrawFrameControl takes a non-const rectangle, so it works on a copy.
  RECT rc = rcCheck;
  dc.DrawFrameControl(&rc, DFC_BUTTON, state);
}

// The host is asked before and after the drawing. If it returns nonzero to the first call, made
// with FALSE, it has drawn the text itself, and both the standard drawing and the second call are
// skipped.
void CSolGridCell::PaintText(const RECT& rcCellText, CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo,
                             LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                             const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcVisibleRange,
                             DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const {
  if (!dc.RectVisible(&rcCellText)) return;
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  // With no font for the cell, the context's font stays in use, so whoever supplies the context
  // must have selected a suitable one, as PaintExpandContent does.
  FontScope scope(dc, GetCellFont(wndGrid, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
                                  dwAreaFlags));
  auto* self = const_cast<CSolGridCell*>(this);
  if (!NoArea(rcCellText) && host &&
      host->OnPaintCellText(FALSE, self, dc, rcCellText, nColNo, nRowNo, nColType, nRowType))
    return;
  const UINT format = GetTextFormat(nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
                                    dwAreaFlags, TRUE, TRUE, TRUE);
  const CString text = ShownText(*this, wndGrid, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType,
                                 nRowType, dwAreaFlags);
  if (!text.IsEmpty()) {
    const COLORREF color =
        GetTextColor(wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
                     rcCellExtra, rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
    // CLR_INVALID in old records that no colour was set, so the restore below runs only when there
    // is something to put back.
    const COLORREF old = color != COLORREF(-1) ? ::SetTextColor(dc.GetSafeHdc(), color) : CLR_INVALID;
    RECT rc = rcCellText;
    ::DrawTextW(dc.GetSafeHdc(), text.GetString(), text.GetLength(), &rc, format);
    if (old != CLR_INVALID) ::SetTextColor(dc.GetSafeHdc(), old);
  }
  if (host) host->OnPaintCellText(TRUE, self, dc, rcCellText, nColNo, nRowNo, nColType, nRowType);
}

// Lays the cell out and then paints each part that received an area, the text last. The background
// is not touched here; PaintBackground is the one that fills it.
void CSolGridCell::Paint(CSolGridWnd& wndGrid, CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                         LONG nRowNo, INT nColType, INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                         const RECT& rcVisibleRange, DWORD dwAreaFlags, DWORD dwHelperPaintFlags) const {
  if (NoArea(rcCell) || !dc.RectVisible(&rcCell)) return;
  const CSize icon = GetIconSize();
  const CSize check = GetCheckSize(&wndGrid, &dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType,
                                   nRowType, dwAreaFlags);
  RECT rIcon, rText, rSort, rFocus, rCheck, rEllipsis, rDrop, rUp, rDown;
  // Stays below 2, and thus without an arrow, unless the layout picks a focus glyph.
  INT glyph = -1;
  CalcLayout(GetStyle(), rIcon, rText, rSort, rFocus, rCheck, rEllipsis, rDrop, rUp, rDown, icon, check,
             wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType, rcCellExtra,
             rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags, nullptr, &glyph);
  // The layout's glyph numbers run two ahead of the grid's, so a layout value of 2 is arrow 0 and
  // 5 is arrow 3. Smaller values paint nothing, and the subtraction cannot go negative.
  if (!NoArea(rFocus) && glyph >= 2) {
    COLORREF color =
        GetTextColor(wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
                     rcCellExtra, rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
    // A glyph needs a real colour, so the marker for no colour is replaced by the one the context
    // would use for text. The arrow then matches the text.
    if (color == COLORREF(-1)) color = ::GetTextColor(dc.GetSafeHdc());
    const COLORREF colors[2] = {0, color};
    PaintGlyph(dc, rFocus, glyph - 2, colors);
  }
  if (!NoArea(rIcon)) {
    CSolCmdIcon* pIcon = GetIcon();
    // An empty icon becomes null, which PaintIcon skips, so the area reserved for it stays blank.
    if (pIcon && pIcon->IsEmpty()) pIcon = nullptr;
    PaintIcon(pIcon, rIcon, wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
              rcCellExtra, rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
  }
  if (!NoArea(rCheck))
    PaintCheck(rCheck, wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
               rcCellExtra, rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
  // Pairs each rectangle with its button number and the style bit that marks it as pressed. The
  // numbers must agree with the glyph table in PaintButton and with the types that OnButtonClick
  // tells apart.
  const struct {
    const RECT* rc;
    int button;
    DWORD pressed;
  } buttons[] = {{&rEllipsis, 0, kEllipsisPressed},
                 {&rDrop, 1, kDropDownPressed},
                 {&rUp, 2, kSpinUpPressed},
                 {&rDown, 3, kSpinDownPressed}};
  for (const auto& b : buttons)
    if (!NoArea(*b.rc))
      PaintButton(*b.rc, b.button, (GetStyle() & b.pressed) != 0, IsButtonEnabled(b.button), wndGrid, dc,
                  nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType, rcCellExtra, rcCell,
                  rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
  if (!NoArea(rSort))
    PaintSortArrow(rSort, wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
                   rcCellExtra, rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
  if (!NoArea(rText) && !(GetStyleEx() & kExNoText))
    PaintText(rText, wndGrid, dc, nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
              rcCellExtra, rcCell, rcVisibleRange, dwAreaFlags, dwHelperPaintFlags);
}

// Repeats the layout for the cell under the point and writes the part found back through the host.
// Without a host, or with an inverted inner rectangle, the record is left as it was.
void CSolGridCell::HitTest(CSolGridWnd& wndGrid, GridHitTestRecord& htInfo, BOOL) const {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (!host) return;
  const GridCellHitInfo hit = host->ReadHit(htInfo);
  if (hit.rcInner.right < hit.rcInner.left || hit.rcInner.bottom < hit.rcInner.top) return;
  // The paint flags are the host's current ones, because whether a button is shown depends on
  // them; other flags could give hit areas that do not match the cell on the screen.
  const DWORD flags = host->GetHostPaintFlags(hit.nColumn, hit.nRow, hit.nColType, hit.nRowType);
  CWnd* wnd = host->GetHostWnd();
  const HWND hWnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  // The layout measures sizes and therefore needs a device context, although nothing is drawn.
  const HDC hDC = ::GetDC(hWnd);
  CDC dc;
  dc.Attach(hDC);
  const CSize icon = GetIconSize();
  const CSize check = GetCheckSize(&wndGrid, &dc, hit.nVisibleColumn, hit.nVisibleRow, hit.nColumn, hit.nRow,
                                   hit.nColType, hit.nRowType, DWORD(hit.nFlags & 0x30F));
  // The indexes 0 to 3 are the button types, followed by sort arrow, check box, icon, focus arrow
  // and text. CalcLayout takes its arguments in another order, so the call below and the copying
  // into the layout must use the same indexes.
  RECT parts[9], restRect = {0, 0, 0, 0};
  INT glyph = -1;
  const RECT range = {hit.nColumn, hit.nRow, hit.nColumn, hit.nRow};
  CalcLayout(GetStyle(), parts[6], parts[8], parts[4], parts[7], parts[5], parts[0], parts[1], parts[2],
             parts[3], icon, check, wndGrid, dc, hit.nVisibleColumn, hit.nVisibleRow, hit.nColumn, hit.nRow,
             hit.nColType, hit.nRowType, hit.rcOuter, hit.rcInner, range, DWORD(hit.nFlags & 0x30F), flags,
             &restRect, &glyph);
  // The wrapper must let go of the handle before it is released, or its destructor would act on a
  // context that GetDC owns.
  dc.Detach();
  ::ReleaseDC(hWnd, hDC);
  GridCellLayout layout;
  layout.ellipsis = ToInt(parts[0]);
  layout.dropDown = ToInt(parts[1]);
  layout.spinUp = ToInt(parts[2]);
  layout.spinDown = ToInt(parts[3]);
  layout.sortArrow = ToInt(parts[4]);
  layout.check = ToInt(parts[5]);
  layout.icon = ToInt(parts[6]);
  layout.focusArrow = ToInt(parts[7]);
  layout.text = ToInt(parts[8]);
  layout.rest = ToInt(restRect);
  // The remaining area goes in as well, so the rule can also tell a point that lies on none of the
  // parts.
  const GridCellHit part = HitTestGridCellLayout(layout, hit.pt.x, hit.pt.y);
  host->WriteHitPart(htInfo, part.part, ToRect(part.rect), part.button);
}

// Offers a window with the full text if the cell cuts it off. FALSE means that no window is needed
// or possible: no text wanted, no text part under the point, no grid window, or the text fits.
BOOL CSolGridCell::ShowExpandWindow(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                    CSolContentExpandWnd& wndContentExpand, const RECT&,
                                    INT nSizeOfExpandShadow) {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (!host || (GetStyleEx() & kExNoText)) return FALSE;
  const GridCellHitInfo hit = host->ReadHit(htInfo);
  if (!(hit.nFlags & 0x2000) || NoArea(hit.rcPart)) return FALSE;
  CWnd* wnd = host->GetHostWnd();
  const HWND hWnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  if (!hWnd) return FALSE;
  const DWORD area = DWORD(hit.nFlags & 0x30F);
  CSize size(0, 0);
  {
    const HDC hDC = ::GetDC(hWnd);
    CDC dc;
    // Attach and Detach bracket the measuring, so that the wrapper lends out the handle and never
    // destroys it.
    dc.Attach(hDC);
    MeasureText(size, wndGrid, dc, hit.nVisibleColumn, hit.nVisibleRow, hit.nColumn, hit.nRow, hit.nColType,
                hit.nRowType, area);
    dc.Detach();
    ::ReleaseDC(hWnd, hDC);
  }
  const UINT format = GetTextFormat(hit.nVisibleColumn, hit.nVisibleRow, hit.nColumn, hit.nRow, hit.nColType,
                                    hit.nRowType, area, TRUE, TRUE, TRUE);
  const CRect part(hit.rcPart);
  // The rectangle starts at the top left of the text part and is then moved by the alignment. With
  // a part at 10..60 and a text 80 wide, right alignment gives -20..60 and centring gives -5..75;
  // left alignment keeps 10..90.
  CRect text(part.left, part.top, part.left + size.cx, part.top + size.cy);
  if (format & DT_RIGHT)
    text.OffsetRect(part.right - text.right, 0);
  else if (format & DT_CENTER)
    text.OffsetRect((part.Width() - size.cx) / 2, 0);
  if (format & DT_BOTTOM)
    text.OffsetRect(0, part.bottom - text.bottom);
  else if (format & DT_VCENTER)
    text.OffsetRect(0, (part.Height() - size.cy) / 2);
  RECT visible = {0, 0, 0, 0};
  host->GetHostVisibleArea(int(area), visible);
  const CRect shown(visible);
  // Two things must hold for the text to count as fully shown: it fits its part, and it lies
  // within the visible area. A wide enough cell that is partly scrolled out of view therefore
  // still gets the window.
  if (part.Width() >= size.cx && part.Height() >= size.cy && shown.PtInRect(text.TopLeft()) &&
      text.right <= shown.right && text.bottom <= shown.bottom)
    return FALSE;
  // Two pixels all round and the shadow at the right and bottom: PaintExpandContent takes off
  // exactly these amounts again, so both functions must change together.
  text.InflateRect(2, 2);
  text.right += nSizeOfExpandShadow;
  text.bottom += nSizeOfExpandShadow;
  ::MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&text), 2);
  // Fitting to the monitor works in screen coordinates, so the rectangle is mapped there and then
  // back to the grid's client area, which is what the host receives.
  text = CSolPaintManager::FitRectToMonitor(text, true, true);
  ::MapWindowPoints(nullptr, hWnd, reinterpret_cast<POINT*>(&text), 2);
  return host->ActivateExpandWindow(wndContentExpand, text, 0x03EFE85F);
}

// Draws the shadow, the box with its frame and then the cell's text through PaintText. Without a
// host the box stays empty, yet the result is still TRUE.
BOOL CSolGridCell::PaintExpandContent(CDC& dc, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                      const RECT& rcExpand, INT nSizeOfExpandShadow) {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  CRect r(rcExpand);
  r.right -= nSizeOfExpandShadow;
  r.bottom -= nSizeOfExpandShadow;
  if (nSizeOfExpandShadow > 0) {
    CRect screen(r);
    // A memory context belongs to no window. In that case the rectangle stays unmapped.
    if (const HWND hTarget = ::WindowFromDC(dc.GetSafeHdc()))
      ::MapWindowPoints(hTarget, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    CSolPopupShadow shadow;
    // The shadow comes first, so that the box is painted over it and not darkened by it.
    shadow.Paint(dc, r, screen, CRect(0, 0, 0, 0), nSizeOfExpandShadow, 75, 100, FALSE, FALSE, FALSE);
  }
  dc.FillSolidRect(&r, HostColor(host, COLOR_INFOBK));
  const COLORREF frame = HostColor(host, COLOR_3DDKSHADOW);
  dc.Draw3dRect(&r, frame, frame);
  if (!host) return TRUE;
  const GridCellHitInfo hit = host->ReadHit(htInfo);
  const int mode = ::SetBkMode(dc.GetSafeHdc(), TRANSPARENT);
  // PaintText keeps the context's font when the cell has none of its own. Selecting the grid's
  // font here makes the text match what MeasureText used to size the window.
  FontScope scope(dc, host->GetHostFont());
  CRect text(r);
  text.DeflateRect(2, 2);
  const RECT range = {hit.nColumn, hit.nRow, hit.nColumn, hit.nRow};
  // The paint flags are 0, so GetTextColor returns no highlight colour, and a selected cell's text
  // keeps the context's colour on the tooltip background.
  PaintText(text, wndGrid, dc, hit.nVisibleColumn, hit.nVisibleRow, hit.nColumn, hit.nRow, hit.nColType,
            hit.nRowType, hit.rcOuter, hit.rcInner, range, DWORD(hit.nFlags & 0x30F), 0);
  ::SetBkMode(dc.GetSafeHdc(), mode);
  return TRUE;
}
