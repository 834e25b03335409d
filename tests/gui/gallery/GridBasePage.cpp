/*
 * Builds a frame window that holds one grid, a status line below it and a menu that switches the
 * grid's two style words. The grid subclass supplies column and row extents to its base window,
 * takes back those a resize gives, and paints a label over each cell. Menu commands carry a bit
 * number: the frame turns it back into a style bit, changes the grid and then reads the grid's
 * words again to set the check marks. Selection, focus and hover hooks, handled commands and a
 * timer all end in the grid's ShowStatus, which rewrites the status line only when its text
 * differs.
 */
#include "GridBasePage.h"

#include "GridBasePageLayout.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatic.h"
#include "toolkit/grid/CSolGridBaseWnd.h"
#include "toolkit/grid/rules/GridBaseRules.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace gallery::gridbase {
namespace {

namespace rules = kv::toolkit;

// The low four bits are one field, not four switches: the menu treats 0x5 as pixel scrolling and
// goes back to the 0xA used here.
constexpr DWORD kInitialStyle = 0x000A | rules::kGridSelectCells | rules::kGridMultiRow |
                                rules::kGridMultiColumn | rules::kGridMultiRange | rules::kGridDragSelects |
                                rules::kGridResizeDataColumns | rules::kGridResizeOuterColumns |
                                rules::kGridRowHeaderSelects | rules::kGridColumnHeaderSelects |
                                rules::kGridHorzLines | rules::kGridVertLines;
constexpr DWORD kInitialStyleEx = rules::kGridHoverData | rules::kGridHoverOuter | rules::kGridHoverCellData |
                                  rules::kGridHoverCellOuter | rules::kGridHoverRowData |
                                  rules::kGridHoverColumnData | rules::kGridHoverRowOuter |
                                  rules::kGridHoverColumnOuter | rules::kGridSelColumnOuter |
                                  rules::kGridSelRowOuter | rules::kGridPaintCorners;

// The page's grid: it keeps the extents a resize gives and labels its cells, so that what the
// base window does shows.
class CPageGrid : public CSolGridBaseWnd {
public:
  // Indexed by data column and never resized later, so its size doubles as the range check in
  // GetColumnExtent and ApplyTrackedExtent.
  std::vector<int> widths = std::vector<int>(kColumns, 60);
  std::vector<int> heights = std::vector<int>(kRows, 22);
  // Not owned; it points at the frame's m_status and stays null until OnCreate sets it, which
  // ShowStatus allows for.
  CStatic* m_pStatus = nullptr;
  std::wstring m_last;

  // An index outside the vector, negative ones included, gets the base window's default extent
  // instead of an entry. Both reference outputs are always set to zero.
  int GetColumnExtent(int c, int& b, int& a) override {
    b = a = 0;
    return c >= 0 && c < int(widths.size()) ? widths[size_t(c)] : GetDefaultColumnExtent();
  }
  int GetRowExtent(int r, int& b, int& a) override {
    b = a = 0;
    return r >= 0 && r < int(heights.size()) ? heights[size_t(r)] : GetDefaultRowExtent();
  }
  // The same limits of 8 to 300 hold whatever the column, so the index is ignored.
  BOOL GetColumnExtentLimits(int, int& mn, int& mx) override {
    mn = 8;
    mx = 300;
    return TRUE;
  }
  BOOL GetRowExtentLimits(int, int& mn, int& mx) override {
    mn = 8;
    mx = 120;
    return TRUE;
  }
  // Writes into the vector that the extent getters read, so the new size shows at the next layout.
  // An index without an entry is dropped. The scroll bars come before the redraw because the total
  // extent has changed with the item.
  void ApplyTrackedExtent(BOOL bColumns, int index, int extent) override {
    std::vector<int>& v = bColumns ? widths : heights;
    if (index < 0 || index >= int(v.size())) return;
    v[size_t(index)] = extent;
    UpdateScrollBars();
    Redraw();
  }
  // The base paints first and the label goes on top; the other way round its painting could cover
  // the text. The label shows which column and row the base passed in: data column 3, row 5 reads
  // "3,5".
  void PaintCell(CDC& dc, int vc, int vr, int c, int r, const CRect& o, const CRect& i, const CRect& range,
                 int area, int state) override {
    CSolGridBaseWnd::PaintCell(dc, vc, vr, c, r, o, i, range, area, state);
    wchar_t text[32];
    switch (area) {
      case rules::kGridAreaTop:
        // With two top outer rows, column 4 reads "Col 4" in row 0 and "c4" in the row below, so
        // the two can be told apart.
        std::swprintf(text, 32, r == 0 ? L"Col %d" : L"c%d", c);
        break;
      case rules::kGridAreaBottom:
        std::swprintf(text, 32, L"sum %d", c);
        break;
      case rules::kGridAreaLeft:
        std::swprintf(text, 32, L"Row %d", r);
        break;
      case rules::kGridAreaRight:
        std::swprintf(text, 32, L"#%d", r);
        break;
      default:
        std::swprintf(text, 32, L"%d,%d", c, r);
        break;
    }
    // Highlight text needs a data cell, the focused bit in the state and membership of the
    // selection. A selected cell painted without that bit keeps the button text colour.
    const bool selected =
        area == rules::kGridAreaData && (state & rules::kGridStateFocused) && IsCellSelected(c, r);
    // The old colour is put back after drawing, since the device context belongs to the caller and
    // may serve for further cells.
    const COLORREF old = dc.SetTextColor(GetColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    CRect t = i;
    ::DrawTextW(dc.GetSafeHdc(), text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc.SetTextColor(old);
  }
  void OnSelectionChanged() override { ShowStatus(); }
  void OnFocusChanged(const CPoint&, const CPoint&) override { ShowStatus(); }
  void OnHoverChanged(const GridHitTestRecord& o, const GridHitTestRecord& n, BOOL e, BOOL l) override {
    CSolGridBaseWnd::OnHoverChanged(o, n, e, l);
    ShowStatus();
  }

  // Builds the whole text from the grid's current state, so any caller may run it at any time. It
  // does nothing while the status control is not attached or has no window.
  void ShowStatus() {
    if (!m_pStatus || !m_pStatus->m_hWnd) return;
    wchar_t part[96];
    const CPoint f = GetFocusCell();
    std::swprintf(part, 96, L"focus %d %d | ranges %d:", int(f.x), int(f.y), GetSelectionRangeCount());
    std::wstring s = part;
    // Lists at most six ranges to keep the line short; the count printed before them is still the
    // full one.
    for (int k = 0; k < GetSelectionRangeCount() && k < 6; ++k) {
      CRect r;
      GetSelectionRange(r, TRUE, k);
      std::swprintf(part, 96, L" %d,%d-%d,%d", int(r.left), int(r.top), int(r.right), int(r.bottom));
      s += part;
    }
    std::swprintf(part, 96, L" | hover %x %d %d | state %d", m_hover.m_nFlags, m_hover.m_nColumn,
                  m_hover.m_nRow, m_nTrackState);
    s += part;
    // The timer comes here about twenty times a second, so an unchanged text must not reach the
    // control and repaint it each time.
    if (s == m_last) return;
    m_last = s;
    m_pStatus->SetWindowText(s.c_str());
  }
};

// One menu entry: the command comes from S or X for a style bit, or is kStyleCommand itself for
// the scrolling field.
struct MenuBit {
  unsigned command;
  const wchar_t* text;
};

class CGridBaseFrame : public CFrameWnd {
public:
  CPageGrid m_grid;
  CStatic m_status;
  // Owned by the frame from BuildMenu until OnDestroy.
  HMENU m_hMenu = nullptr;

  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    m_status.Create(
        L"", WS_CHILD | WS_VISIBLE,
        CRect(kGridLeft, kGridTop + kGridHeight + 8, kPageWidth - 20, kGridTop + kGridHeight + 26), this,
        kStatusId);
    m_status.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // Set before the grid is created, so that a hook running during creation already finds the
    // status line.
    m_grid.m_pStatus = &m_status;
    if (!m_grid.Create(
            this, CRect(kGridLeft, kGridTop, kGridLeft + kGridWidth, kGridTop + kGridHeight), kGridId,
            kInitialStyle,
            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP))
      return -1;
    // The second style word is not among the arguments of Create, so it is added once the window
    // exists.
    m_grid.ModifyScrollStyleEx(kInitialStyleEx, 0, FALSE);
    m_grid.SetDefaultRowExtent(22, FALSE);
    m_grid.SetColumnCount(kColumns, FALSE);
    m_grid.SetRowCount(kRows, FALSE);
    m_grid.SetTopOuterRowCount(2, FALSE);
    m_grid.SetBottomOuterRowCount(1, FALSE);
    m_grid.SetLeftOuterColumnCount(1, FALSE);
    m_grid.SetRightOuterColumnCount(1, FALSE);
    m_grid.SetOuterColumnExtent(FALSE, 0, 44);
    // Runs once after all counts and extents are set, so the scroll ranges come from the finished
    // layout.
    m_grid.UpdateScrollBars();
    m_grid.Redraw();
    // Must follow the style setup: BuildMenu ends by reading both words from the grid for its
    // check marks.
    BuildMenu();
    m_grid.ShowStatus();
    return 0;
  }

  void AddBits(HMENU hPopup, const MenuBit* bits, size_t n) {
    for (size_t i = 0; i < n; ++i) ::AppendMenuW(hPopup, MF_STRING, bits[i].command, bits[i].text);
  }
  // Turns a single style bit into a command by its position: 0x10000 is bit 16 and gives
  // kStyleCommand + 16. OnCommand does the reverse shift. Pass one bit only, as a mask would count
  // as its highest bit.
  static unsigned S(DWORD bit) {
    unsigned n = 0;
    while (bit > 1) bit >>= 1, ++n;
    return kStyleCommand + n;
  }
  // As S, for the second style word. Here bit 0 is an ordinary switch, so kStyleExCommand + 0 is a
  // valid toggle.
  static unsigned X(DWORD bit) {
    unsigned n = 0;
    while (bit > 1) bit >>= 1, ++n;
    return kStyleExCommand + n;
  }
  // The popups belong to the menu bar once appended, so destroying m_hMenu frees them too.
  void BuildMenu() {
    m_hMenu = ::CreateMenu();
    const HMENU select = ::CreatePopupMenu(), resize = ::CreatePopupMenu(), look = ::CreatePopupMenu();
    ::AppendMenuW(select, MF_STRING, kGranularityCommand + 0, L"&No selection");
    ::AppendMenuW(select, MF_STRING, kGranularityCommand + 1, L"&Cells");
    ::AppendMenuW(select, MF_STRING, kGranularityCommand + 2, L"Whole &rows");
    ::AppendMenuW(select, MF_STRING, kGranularityCommand + 3, L"Whole c&olumns");
    ::AppendMenuW(select, MF_SEPARATOR, 0, nullptr);
    const MenuBit selectBits[] = {{S(rules::kGridMultiRow), L"Spans rows"},
                                  {S(rules::kGridMultiColumn), L"Spans columns"},
                                  {S(rules::kGridMultiRange), L"Several ranges"},
                                  {S(rules::kGridToggleRanges), L"Toggling ranges"},
                                  {S(rules::kGridDragSelects), L"Dragging extends"},
                                  {S(rules::kGridFocusFollowsRange), L"Focus follows the range"},
                                  {S(rules::kGridRowHeaderSelects), L"Row headers select"},
                                  {S(rules::kGridColumnHeaderSelects), L"Column headers select"},
                                  {S(rules::kGridSelectUnfocused), L"Highlight without focus"}};
    AddBits(select, selectBits, std::size(selectBits));
    const MenuBit resizeBits[] = {{S(rules::kGridResizeDataColumns), L"Columns at data edges"},
                                  {S(rules::kGridResizeDataRows), L"Rows at data edges"},
                                  {S(rules::kGridResizeOuterColumns), L"Columns at header edges"},
                                  {S(rules::kGridResizeOuterRows), L"Rows at header edges"},
                                  {S(rules::kGridLiveColumnResize), L"Live column resizing"},
                                  {S(rules::kGridLiveRowResize), L"Live row resizing"}};
    AddBits(resize, resizeBits, std::size(resizeBits));
    const MenuBit lookBits[] = {{X(rules::kGridHoverData), L"Hover over data"},
                                {X(rules::kGridHoverOuter), L"Hover over headers"},
                                {X(rules::kGridHoverRowData), L"Hovered row"},
                                {X(rules::kGridHoverColumnData), L"Hovered column"},
                                {X(rules::kGridFocusRowData), L"Focus row"},
                                {X(rules::kGridFocusColumnData), L"Focus column"},
                                {S(rules::kGridHorzLines), L"Horizontal grid lines"},
                                {S(rules::kGridVertLines), L"Vertical grid lines"},
                                {X(rules::kGridPaintCorners), L"Corners"},
                                {X(rules::kGridOpenCorners), L"Open corners"},
                                {kStyleCommand, L"Pixel scrolling"}};
    AddBits(look, lookBits, std::size(lookBits));
    ::AppendMenuW(m_hMenu, MF_POPUP, UINT_PTR(select), L"&Selection");
    ::AppendMenuW(m_hMenu, MF_POPUP, UINT_PTR(resize), L"&Resizing");
    ::AppendMenuW(m_hMenu, MF_POPUP, UINT_PTR(look), L"&Look");
    ::SetMenu(m_hWnd, m_hMenu);
    UpdateChecks();
  }
  // Takes the state from the grid rather than tracking it in the menu, so the marks show what the
  // grid really holds. Bits without a menu entry are harmless, because CheckMenuItem ignores an
  // unknown command.
  void UpdateChecks() {
    const DWORD style = m_grid.GetScrollStyle(), ex = m_grid.GetScrollStyleEx();
    // Starts at 4 because the lowest four bits form the scrolling field, which gets a single mark
    // of its own below.
    for (unsigned n = 4; n < 32; ++n)
      ::CheckMenuItem(m_hMenu, kStyleCommand + n,
                      MF_BYCOMMAND | ((style >> n) & 1 ? MF_CHECKED : MF_UNCHECKED));
    for (unsigned n = 0; n < 32; ++n)
      ::CheckMenuItem(m_hMenu, kStyleExCommand + n,
                      MF_BYCOMMAND | ((ex >> n) & 1 ? MF_CHECKED : MF_UNCHECKED));
    ::CheckMenuItem(m_hMenu, kStyleCommand,
                    MF_BYCOMMAND | ((style & 0xF) == 0x5 ? MF_CHECKED : MF_UNCHECKED));
    // The granularity is a number from bit 12 up: a field of 0x2000 gives 2 and marks "Whole
    // rows".
    const unsigned g = (style & rules::kGridSelectMask) >> 12;
    for (unsigned n = 0; n < 4; ++n)
      ::CheckMenuItem(m_hMenu, kGranularityCommand + n, MF_BYCOMMAND | (n == g ? MF_CHECKED : MF_UNCHECKED));
  }
  // The ranges are tested in turn; a handled command falls through to the common refresh at the
  // end, and others go to the base class without it.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const unsigned id = LOWORD(wParam);
    if (id == kStyleCommand) {
      const bool pixels = (m_grid.GetScrollStyle() & 0xF) == 0x5;
      // Passes the whole field 0xF as the bits to take away, so that no bit of the former mode
      // stays mixed with the new one.
      m_grid.ModifyScrollStyle(pixels ? 0xA : 0x5, 0xF, TRUE);
    } else if (id > kStyleCommand && id < kStyleCommand + 32) {
      // Command kStyleCommand + 16 gives 0x10000 again; the bit is then set if it was clear and
      // cleared if it was set.
      const DWORD bit = DWORD(1) << (id - kStyleCommand);
      m_grid.ModifyScrollStyle(m_grid.GetScrollStyle() & bit ? 0 : bit, bit, TRUE);
    } else if (id >= kStyleExCommand && id < kStyleExCommand + 32) {
      const DWORD bit = DWORD(1) << (id - kStyleExCommand);
      m_grid.ModifyScrollStyleEx(m_grid.GetScrollStyleEx() & bit ? 0 : bit, bit, TRUE);
    } else if (id >= kGranularityCommand && id < kGranularityCommand + 4) {
      // Drops the ranges first, so that none made under the old granularity remains under the new
      // one.
      m_grid.ClearSelection(FALSE, FALSE);
      m_grid.ModifyScrollStyle(DWORD(id - kGranularityCommand) << 12, rules::kGridSelectMask, TRUE);
    } else {
      return CFrameWnd::OnCommand(wParam, lParam);
    }
    UpdateChecks();
    m_grid.ShowStatus();
    return TRUE;
  }
  // Detaches the menu before destroying it: Windows destroys a menu still attached to a window
  // along with that window, and the handle must be freed just once.
  afx_msg void OnDestroy() {
    ::SetMenu(m_hWnd, nullptr);
    if (m_hMenu) ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    CFrameWnd::OnDestroy();
  }
  afx_msg void OnTimer(UINT_PTR) { m_grid.ShowStatus(); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGridBaseFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
END_MESSAGE_MAP()

}  // namespace
}  // namespace gallery::gridbase

// Returns the frame hidden, as its style lacks WS_VISIBLE; the caller has to show it. A null
// result means that creation failed, for instance because OnCreate returned -1.
CFrameWnd* CreateGridBasePage(const wchar_t* title) {
  auto* pFrame = new gallery::gridbase::CGridBaseFrame;
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW,
                      CRect(0, 0, gallery::gridbase::kPageWidth, gallery::gridbase::kPageHeight))) {
    return nullptr;
  }
  // The status line follows the tracking state too, which changes without a hook.
  pFrame->SetTimer(1, 50, nullptr);
  return pFrame;
}
