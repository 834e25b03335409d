/*
 * Puts several scrolling and pop-up windows on one frame and reports what each does in status
 * labels, where tests can read it. CScrollFrame::OnCreate builds the children and gives them plain
 * pointers to the labels before their windows exist, since creation may already trigger a report.
 * The canvas scrolls by pixels, the item window by cells, and the virtual window keeps its own
 * first data row and posts itself a message to reset its bars after a move. The host window shows
 * clipped labels in pop-ups and takes drops, which the drag source can supply through OLE. Fixed
 * pop-ups wait for a message posted when the frame is shown, and are taken down in OnDestroy.
 */
#include "ScrollPage.h"

#include "ScrollPageLayout.h"

#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CEdit.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/COleDataObject.h"
#include "platform/mfc/window/COleDropTarget.h"
#include "platform/mfc/window/CPaintDC.h"
#include "platform/mfc/window/CStatic.h"
#include "toolkit/grid/CSolContentExpandWnd.h"
#include "toolkit/grid/CSolScrollBar.h"
#include "toolkit/grid/CSolScrollItemWnd.h"
#include "toolkit/grid/CSolScrollWnd.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

// Inside the page's namespace: the gallery's pages are compiled together, and their names
// (ids, sizes) must not meet.
namespace gallery::scroll {
namespace {

// CVirtualWnd posts this to itself. The frame uses WM_APP + 2 for the host's pop-ups, so the two
// numbers must stay apart.
constexpr UINT kMsgRebase = WM_APP + 1;

// Formats into a buffer of 160 characters, terminator included. A label whose window does not
// exist is skipped, so a report may come before the label is created or after it is gone.
void SetText(CWnd& wnd, const wchar_t* format, ...) {
  wchar_t text[160];
  va_list args;
  va_start(args, format);
  std::vswprintf(text, 160, format, args);
  va_end(args);
  if (wnd.m_hWnd) wnd.SetWindowText(text);
}

void UseGuiFont(CWnd& wnd) { wnd.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0); }

// The canvas: tiles of 100 pixels with their coordinates, blitted on scroll so that only the
// uncovered strip is painted.
class CCanvasWnd : public CSolScrollWnd {
public:
  CStatic* m_pStatus = nullptr;
  CCanvasWnd() {
    SetSwitch(kBlitOnScroll, true);
    SetSwitch(kInvalidateOnScroll, false);
  }
  // The size is in pixels, 40 by 30 tiles. PaintScrollClient has the same 4000 and 3000 as its
  // loop limits, so they have to change together.
  CSize GetScrollTotalSize() override { return CSize(4000, 3000); }
  CSize GetScrollLineSize(int) override { return CSize(20, 20); }
  // A page is exactly what is visible, so paging neither skips nor repeats content.
  CSize GetScrollPageSize(int) override {
    const CRect data = GetDataRect();
    return CSize(data.Width(), data.Height());
  }
  void ScrollContent(int dx, int dy, const RECT* pRect, const RECT* pClip) override {
    // The base call comes first; the position reported below is read after it.
    CSolScrollWnd::ScrollContent(dx, dy, pRect, pClip);
    if (m_pStatus) {
      const CPoint pos = GetScrollPosPair();
      SetText(*m_pStatus, L"canvas: %d %d", pos.x, pos.y);
    }
  }
  // Draws in content coordinates and subtracts no scroll position, so it relies on a DC whose
  // origin has already been moved by it.
  void PaintScrollClient(CDC& dc) override {
    CRect clip;
    dc.GetClipBox(&clip);
    // Rounds the clip's corner down to a tile's origin: a left edge of 250 gives 200, so the tile
    // that is partly uncovered is drawn too. Tiles outside the clip box are never visited.
    const int x0 = std::max(0, int(clip.left) / 100 * 100), y0 = std::max(0, int(clip.top) / 100 * 100);
    const HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    for (int y = y0; y < std::min(3000, int(clip.bottom)); y += 100)
      for (int x = x0; x < std::min(4000, int(clip.right)); x += 100) {
        // Makes a chequerboard: the tile at 100,0 gives 1 and is dark, the one at 100,100 gives 2
        // and is light.
        const bool dark = ((x + y) / 100) % 2 != 0;
        dc.FillSolidRect(x, y, 100, 100, dark ? RGB(40, 80, 160) : RGB(230, 230, 200));
        dc.FillSolidRect(x, y, 100, 1, RGB(0, 0, 0));
        dc.FillSolidRect(x, y, 1, 100, RGB(0, 0, 0));
        wchar_t text[24];
        std::swprintf(text, 24, L"%d,%d", x / 100, y / 100);
        dc.SetTextColor(dark ? RGB(255, 255, 255) : RGB(0, 0, 0));
        dc.TextOut(x + 30, y + 42, text, int(std::wcslen(text)));
      }
    ::SelectObject(dc.GetSafeHdc(), hOld);
  }
};

// Twelve columns of 200 rows in item mode, with bars of their own and live vertical
// tracking off (the thumb's place is taken when it is let go).
class CItemsWnd : public CSolScrollItemWnd {
public:
  CSolScrollBar m_horz, m_vert;
  CButton m_start, m_end;
  CStatic* m_pStatus = nullptr;

  // SB_HORZ is 0 and SB_VERT is 1, so nBar can index the array. A bar without a window yet counts
  // as absent, which covers calls made before OnCreateInit has created it.
  CScrollBar* GetScrollBarCtrl(int nBar) const override {
    CSolScrollBar* bars[2] = {const_cast<CSolScrollBar*>(&m_horz), const_cast<CSolScrollBar*>(&m_vert)};
    return (nBar == SB_HORZ || nBar == SB_VERT) && bars[nBar]->m_hWnd ? bars[nBar] : nullptr;
  }
  CSize GetItemSize() override { return CSize(80, 18); }
  // Counted in items here, not pixels: 12 columns by 200 rows.
  CSize GetScrollTotalSize() override { return CSize(12, 200); }
  int GetColumnExtent(int, int& nBefore, int& nAfter) override {
    nBefore = 2, nAfter = 2;
    return 80;
  }
  int GetRowExtent(int, int& nBefore, int& nAfter) override {
    nBefore = nAfter = 0;
    return 18;
  }
  BOOL PaintOrHitTestCell(CDC* pDC, void*, int, int, int nColumn, int nRow, const CRect& rcOuter,
                          const CRect& rcInner, const CRect&, bool&, bool&, LPARAM, BOOL) override {
    // Only the right and bottom edges are drawn, so neighbouring cells share a single line instead
    // of doubling it.
    pDC->FillSolidRect(rcOuter.right - 1, rcOuter.top, 1, rcOuter.Height(), RGB(200, 200, 200));
    pDC->FillSolidRect(rcOuter.left, rcOuter.bottom - 1, rcOuter.Width(), 1, RGB(200, 200, 200));
    wchar_t text[24];
    std::swprintf(text, 24, L"r%d c%d", nRow, nColumn);
    CRect rc = rcInner;
    pDC->DrawText(text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    return FALSE;
  }
  BOOL ScrollBy(int dx, int dy, BOOL bDoScroll) override {
    const BOOL r = CSolScrollItemWnd::ScrollBy(dx, dy, bDoScroll);
    // Reports only a scroll that was really asked for and done: a call with bDoScroll false, or
    // one the base turns down, leaves the label alone.
    if (r && bDoScroll && m_pStatus) {
      const CPoint pos = GetScrollPosPair();
      SetText(*m_pStatus, L"items: %d %d", pos.x, pos.y);
    }
    return r;
  }
  BOOL OnCreateInit() override {
    // The bottom bar is made just before its right peer, which then owns the corner square.
    m_horz.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 10, 10), this, kItemsHorzBarId);
    m_vert.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 10, 10), this, kItemsVertBarId);
    m_start.Create(L"<", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 24, 10), this,
                   kItemsStartButtonId);
    m_end.Create(L">", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 24, 10), this, kItemsEndButtonId);
    // The companions are stored as window handles, so both buttons must have been created before
    // these two lines.
    m_horz.m_hWndStartCompanion = m_start.m_hWnd;
    m_horz.m_hWndEndCompanion = m_end.m_hWnd;
    CRect rc;
    CalcClientLayout(rc, TRUE);
    return CSolScrollItemWnd::OnCreateInit();
  }
};

// Rows numbered from where the data starts; the data ends where the counter says. The
// window keeps its first row itself: a virtual axis's position only says which way it moved.
class CVirtualWnd : public CSolScrollItemWnd {
public:
  CStatic* m_pStatus = nullptr;
  CEdit* m_pCounter = nullptr;
  // The data row shown in the window's top row. Painting and the end tests add the visible row
  // number to it: with m_first at 990, visible row 5 is data row 995.
  long long m_first = 0;
  // True only while the rebase message updates the bars, so that OnVirtualCacheRequest does not
  // take the resulting position change for a scroll by the user.
  bool m_rebasing = false;

  // The number of data rows, hence one past the last. The counter is read afresh on each call, so
  // an edit counts from the next query on. An empty box gives 0, and until the counter has a
  // window the answer is 1000.
  long long End() const {
    if (!m_pCounter || !m_pCounter->m_hWnd) return 1000;
    wchar_t text[32] = {};
    ::GetWindowTextW(m_pCounter->m_hWnd, text, 32);
    return std::max<long long>(0, std::wcstoll(text, nullptr, 10));
  }
  // At least 1, even when the window is too low for a single row, so a page always covers some
  // data.
  long long Page() {
    const CSize perPage = GetItemsPerPage(0);
    return std::max<long long>(perPage.cy, 1);
  }
  CSize GetItemSize() override { return CSize(100, 18); }
  int GetColumnExtent(int, int& nBefore, int& nAfter) override {
    nBefore = 4, nAfter = 0;
    return GetDataRect().Width();
  }
  int GetRowExtent(int, int& nBefore, int& nAfter) override {
    nBefore = nAfter = 0;
    return 18;
  }
  // The horizontal axis reports being at its beginning and at its end at once, which leaves it
  // nowhere to scroll.
  BOOL IsVirtualAtBegin(BOOL bHorz) override { return bHorz || m_first <= 0; }
  // With 1000 rows and 20 to a page, the end is reached when m_first is 980.
  BOOL IsVirtualAtEnd(BOOL bHorz) override { return bHorz || m_first + Page() >= End(); }
  BOOL IsRowPastEnd(int nRow, LPARAM) override { return m_first + nRow >= End(); }
  BOOL PaintOrHitTestCell(CDC* pDC, void*, int, int, int, int nRow, const CRect& rcOuter,
                          const CRect& rcInner, const CRect&, bool&, bool&, LPARAM, BOOL) override {
    pDC->FillSolidRect(rcOuter.left, rcOuter.bottom - 1, rcOuter.Width(), 1, RGB(210, 210, 230));
    wchar_t text[48];
    std::swprintf(text, 48, L"data row %lld", m_first + nRow);
    CRect rc = rcInner;
    pDC->DrawText(text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    return FALSE;
  }
  // Turns a change of scroll position into a move of m_first. Only the difference between the new
  // and the old position counts: from first row 100, a position going from 5 to 8 gives 103.
  // Returning FALSE refuses the move.
  BOOL OnVirtualCacheRequest(const CSolScrollItemCacheInfo& n, const CSolScrollItemCacheInfo& o) override {
    // The bars are being reset, not scrolled: accept the new position and leave m_first as it is.
    if (m_rebasing) return TRUE;
    // Data shorter than a page gives 0 here. Without that floor the upper bound of std::clamp
    // could fall below the lower one, which is undefined behaviour.
    const long long last = std::max(0LL, End() - Page());
    // With last at 980, a move of 3 from row 979 stops at 980 instead of 982.
    const long long first = std::clamp(m_first + (long long)n.m_nPosV - o.m_nPosV, 0LL, last);
    const bool moved = first != m_first;
    // A move the data cannot follow (past its end) is refused: position and cache stay.
    if (!moved && n.m_nPosV != o.m_nPosV && o.m_nPageV != 0) {
      SetText(*m_pStatus, L"cache: refused pos %d page %d first %lld", n.m_nPosV, n.m_nPageV, m_first);
      return FALSE;
    }
    m_first = first;
    SetText(*m_pStatus, L"cache: pos %d page %d first %lld", n.m_nPosV, n.m_nPageV, m_first);
    // Posted rather than called, so the bars are reset after this request has returned and not in
    // the middle of it.
    if (moved) PostMessage(kMsgRebase);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kMsgRebase) {
      // The thumb goes back to the start, the middle or the end of the data.
      m_rebasing = true;
      UpdateScrollBars();
      m_rebasing = false;
      // Every visible row may now stand for another data row, so the whole window is repainted.
      Invalidate(FALSE);
      return 0;
    }
    if (message == WM_KEYDOWN) {
      // Pairs of a key and its scroll code, which is why the loop steps by two. A key not listed
      // goes on to the base class.
      const int codes[] = {VK_UP,   SB_LINEUP,   VK_DOWN, SB_LINEDOWN, VK_PRIOR, SB_PAGEUP,
                           VK_NEXT, SB_PAGEDOWN, VK_HOME, SB_TOP,      VK_END,   SB_BOTTOM};
      for (size_t i = 0; i < std::size(codes); i += 2)
        if (int(wParam) == codes[i]) {
          // The vertical code goes in the high byte, and the low byte is 0xFF, which is none of
          // the scroll codes: VK_DOWN with SB_LINEDOWN, 1, makes 0x01FF.
          OnScrollCode(0xFF | (UINT(codes[i + 1]) << 8), 0, TRUE);
          return 0;
        }
    }
    // Key messages go to the focus window, so a click has to take the focus before the keys above
    // can work.
    if (message == WM_LBUTTONDOWN) SetFocus();
    if (message == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    return CSolScrollItemWnd::WindowProc(message, wParam, lParam);
  }
};

// The host's drop target: each drop is shown with the window it was given.
class CHostDropTarget : public COleDropTarget {
public:
  CStatic* m_pStatus = nullptr;
  // Enter and over accept whatever is dragged. The format matters only in OnDrop, where data
  // without Unicode text is shown as "?".
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_COPY; }
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pData, DROPEFFECT, CPoint) override {
    CString text = L"?";
    // The block returned belongs to this method, so the text is copied into the CString before the
    // block is unlocked and freed.
    if (HGLOBAL h = pData ? pData->GetGlobalData(CF_UNICODETEXT) : nullptr) {
      if (auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
        text = p;
        ::GlobalUnlock(h);
      }
      ::GlobalFree(h);
    }
    SetText(*m_pStatus, L"drop: window %d text %ls", pWnd ? pWnd->GetDlgCtrlID() : -1, text.GetString());
    return TRUE;
  }
};

// A text to drag: the little data object and drop source that DoDragDrop needs.
class CTextDataObject : public IDataObject {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  // Reaching zero deletes nothing, so no pointer to the object may be used after the drag that
  // made it has returned.
  ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }  // lives on the stack of the drag
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) override {
    if (QueryGetData(pFormat) != S_OK) return DV_E_FORMATETC;
    const wchar_t kText[] = L"dragged text";
    // Each request gets a new block. The size covers the terminator, 13 characters or 26 bytes,
    // and the drop target relies on it when it reads the text as a string.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(kText));
    if (!h) return E_OUTOFMEMORY;
    std::memcpy(::GlobalLock(h), kText, sizeof(kText));
    ::GlobalUnlock(h);
    pMedium->tymed = TYMED_HGLOBAL;
    pMedium->hGlobal = h;
    // A null pUnkForRelease makes the receiver responsible for freeing the block.
    pMedium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* p) override {
    // tymed is a set of flags, so a caller that offers several media still matches as long as
    // global memory is among them.
    return p && p->cfFormat == CF_UNICODETEXT && (p->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut) override {
    if (pOut) pOut->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
  ULONG m_refs = 1;
};

class CDropSource : public IDropSource {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
      *ppv = this;
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed because the object lives on the stack of CDragSource::WindowProc;
  // QueryInterface can therefore hand out the pointer without adding a reference.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Escape is tested first, so it cancels even if the button is released at the same moment. Only
  // the left button is watched, since that is the one that starts the drag.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL bEscape, DWORD grfKeyState) override {
    if (bEscape) return DRAGDROP_S_CANCEL;
    return (grfKeyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

class CDragSource : public CStatic {
public:
  CStatic* m_pStatus = nullptr;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) {
      CTextDataObject data;
      CDropSource source;
      DWORD effect = DROPEFFECT_NONE;
      // Runs its own message loop and returns when the drag is over, so the two stack objects
      // outlive their use.
      const HRESULT hr = ::DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
      // After a drop the target may already have written its report to the same label, so only
      // other endings are shown. Escape, for instance, gives 0x00040101.
      if (hr != DRAGDROP_S_DROP) SetText(*m_pStatus, L"drag: ended 0x%08lX", static_cast<unsigned long>(hr));
      return 0;
    }
    // A static control can answer HTTRANSPARENT, which would pass the click to the window beneath;
    // this answer keeps it here.
    if (message == WM_NCHITTEST) return HTCLIENT;
    return CStatic::WindowProc(message, wParam, lParam);
  }
};

// The order matters: labels 0 to 2 can be expanded by pointing at them, while label 3 belongs to
// the drop pop-up.
const wchar_t* const kLabels[kLabelCount] = {L"A label much too long for its cell", L"Short",
                                             L"Another clipped label that goes on",
                                             L"Drop here: a label that takes drops"};

// Labels clipped by their cells; pointing at a clipped one shows its whole text in a
// content-expand pop-up, which a click goes through. Two insertion markers and a pop-up that
// takes drops stay shown.
class CExpandHost : public CWnd {
public:
  CStatic* m_pStatus = nullptr;
  // Handed to the drop pop-up as the window for its drops, while the host itself is registered
  // with the same target. The window id in the drop report tells the two apart.
  CStatic m_dropZone;
  CHostDropTarget m_target;
  CSolContentExpandWnd m_expand, m_markerV, m_markerH, m_dropPopup;
  // The label last expanded or clicked, or -1 for none. A click on the drop label stores 3, so
  // code that uses this as an index has to check its range.
  int m_expanded = -1;

  CRect LabelRect(int i) const {
    const int top = 10 + i * (kLabelHeight + kLabelGap);
    return CRect(10, top, 10 + kLabelWidth, top + kLabelHeight);
  }
  // Measures in the font PaintLabel draws with; the two must stay the same. The extra 8 pixels are
  // its left inset of 4 and as much again on the right.
  int TextWidth(int i) {
    CClientDC dc(this);
    const HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    ::GetTextExtentPoint32W(dc.GetSafeHdc(), kLabels[i], int(std::wcslen(kLabels[i])), &size);
    ::SelectObject(dc.GetSafeHdc(), hOld);
    return size.cx + 8;
  }
  // Grows to the right only and never shrinks below the label: a label 200 wide whose text needs
  // 260 gets 60 more.
  CRect FullRect(int i) {
    CRect rc = LabelRect(i);
    rc.right = rc.left + std::max(int(rc.Width()), TextWidth(i));
    return rc;
  }
  // Serves both the window and its pop-ups, so the text looks the same in each. DT_NOCLIP lets it
  // run past rc, which leaves the clipping to the caller.
  void PaintLabel(CDC& dc, int i, const CRect& rc) {
    dc.FillSolidRect(&rc, RGB(255, 255, 240));
    const HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    CRect text = rc;
    text.left += 4;
    dc.DrawText(kLabels[i], -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOCLIP);
    ::SelectObject(dc.GetSafeHdc(), hOld);
  }
  void ShowFixedPopups() {
    using W = CSolContentExpandWnd;
    // A vertical insertion line with arrow heads right of label 0, a horizontal dotted one
    // under label 1, and label 3's pop-up that takes drops and gives them the drop zone.
    const CRect l0 = LabelRect(0), l1 = LabelRect(1);
    // Left and right are equal, so the rectangle is a vertical line. The next marker has equal top
    // and bottom and is 140 pixels wide.
    m_markerV.Activate(CRect(l0.right + 150, l0.top, l0.right + 150, l1.bottom), this,
                       W::kDots | W::kMarks | W::kNoCapture | W::kStayShown);
    m_markerH.Activate(CRect(l1.left + 150, l1.bottom + 3, l1.left + 290, l1.bottom + 3), this,
                       W::kDots | W::kNoCapture | W::kStayShown);
    m_dropPopup.Activate(LabelRect(3), this, W::kResetFlags | W::kStayShown | W::kNoCapture | W::kMarks,
                         &m_target, &m_dropZone);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    using W = CSolContentExpandWnd;
    if (message == W::g_nMsgPaintItemContent) {
      auto* pRequest = reinterpret_cast<CSolContentExpandPaintRequest*>(wParam);
      // The drop pop-up has corner marks (its item starts 12 pixels in); the expand pop-up
      // shows the label last pointed at.
      const int i = (pRequest->m_rcItem.left == 12 || m_expanded < 0 || m_expanded > 2) ? 3 : m_expanded;
      PaintLabel(*pRequest->m_pDC, i, pRequest->m_rcItem);
      return 1;
    }
    switch (message) {
      case WM_PAINT: {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(220, 224, 232));
        for (int i = 0; i < kLabelCount; ++i) {
          const CRect rc = LabelRect(i);
          const int saved = dc.SaveDC();
          dc.IntersectClipRect(&rc);
          PaintLabel(dc, i, rc);
          // Takes the clip off again. Without it the next label's clip would be cut down by this
          // one's.
          dc.RestoreDC(saved);
        }
        return 0;
      }
      case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area, so erasing it first would only cause flicker.
        return 1;
      case WM_MOUSEMOVE: {
        // The casts to short keep the sign, so a point left of or above the window does not turn
        // into a large positive one.
        const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
        int over = -1;
        for (int i = 0; i < 3; ++i)
          if (LabelRect(i).PtInRect(pt)) over = i;
        // Expands a label only once per visit and only if its text is too wide. Pointing at one
        // that fits leaves m_expanded as it was.
        if (over >= 0 && over != m_expanded && TextWidth(over) > kLabelWidth) {
          // Set before Activate, because painting the pop-up's content looks up the label here.
          m_expanded = over;
          m_expand.Activate(FullRect(over), this, W::kResetFlags | W::kDots | W::kInvalidateHost);
        } else if (over < 0) {
          m_expanded = -1;
        }
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_MOUSEWHEEL: {
        const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
        int label = -1;
        for (int i = 0; i < kLabelCount; ++i)
          if (LabelRect(i).PtInRect(pt)) label = i;
        // The label is -1 when the point is outside all four. The message is shown in hex, so a
        // left click reads 0x0201.
        SetText(*m_pStatus, L"host: message 0x%04X at %d %d label %d", message, int(pt.x), int(pt.y), label);
        // The label just clicked through is not expanded again until the pointer leaves it.
        m_expanded = label;
        return 0;
      }
      default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CScrollFrame : public CFrameWnd {
public:
  // OLE is initialised before any child exists, because registering the drop target and starting a
  // drag both depend on it. Returning -1 stops the frame from being created.
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    ::OleInitialize(nullptr);
    // The four status labels are stacked below the virtual window, 18 pixels high and 20 apart.
    int y = kVirtualTop + kVirtualHeight + 10;
    for (CStatic* p : {&m_status, &m_cacheStatus, &m_canvasStatus, &m_itemsStatus}) {
      const unsigned ids[] = {kStatusId, kCacheStatusId, kCanvasStatusId, kItemsStatusId};
      const unsigned id = ids[p == &m_status ? 0 : p == &m_cacheStatus ? 1 : p == &m_canvasStatus ? 2 : 3];
      p->Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, y, kPageWidth - 20, y + 18), this, id);
      UseGuiFont(*p);
      y += 20;
    }
    SetText(m_status, L"ready");
    m_canvas.m_pStatus = &m_canvasStatus;
    m_canvas.CreateEx(WS_EX_CLIENTEDGE, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                      CRect(kCanvasLeft, kCanvasTop, kCanvasLeft + kCanvasWidth, kCanvasTop + kCanvasHeight),
                      this, kCanvasId);
    m_canvas.UpdateScrollBars();
    m_items.m_pStatus = &m_itemsStatus;
    m_items.Create(this, CRect(kItemsLeft, kItemsTop, kItemsLeft + kItemsWidth, kItemsTop + kItemsHeight),
                   kItemsId, 0x000A | CSolScrollItemWnd::kNoVertThumbTrack,
                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER);
    m_counter.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_NUMBER,
                     CRect(kVirtualLeft + kVirtualWidth - 80, kVirtualTop - 0, kVirtualLeft + kVirtualWidth,
                           kVirtualTop + 20),
                     this, kCounterId);
    UseGuiFont(m_counter);
    // Filled before m_virtual is created, so that window finds a row count as soon as it asks for
    // one.
    m_counter.SetWindowText(L"1000");
    // Has to be set before Create: OnVirtualCacheRequest writes through this pointer without
    // testing it.
    m_virtual.m_pStatus = &m_cacheStatus;
    m_virtual.m_pCounter = &m_counter;
    m_virtual.Create(
        this,
        CRect(kVirtualLeft, kVirtualTop + 24, kVirtualLeft + kVirtualWidth, kVirtualTop + kVirtualHeight),
        kVirtualId, 0x000C, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
    m_host.m_pStatus = &m_status;
    m_host.m_target.m_pStatus = &m_status;
    m_host.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER,
                    CRect(kHostLeft, kHostTop, kHostLeft + kHostWidth, kHostTop + kHostHeight), this,
                    kHostId);
    // The rectangle is relative to the host, its parent, and not to the frame.
    m_host.m_dropZone.Create(L"drop zone", WS_CHILD | WS_VISIBLE,
                             CRect(kHostWidth - 120, kHostHeight - 40, kHostWidth - 20, kHostHeight - 20),
                             &m_host, kDropOverrideId);
    UseGuiFont(m_host.m_dropZone);
    // Registration needs the host's window handle, so it comes after CreateEx.
    m_host.m_target.Register(&m_host);
    m_dragSource.m_pStatus = &m_status;
    m_dragSource.Create(
        L"drag me", WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER | SS_NOTIFY,
        CRect(kHostLeft, kHostTop + kHostHeight + 10, kHostLeft + 100, kHostTop + kHostHeight + 34), this,
        kDragSourceId);
    UseGuiFont(m_dragSource);
    return 0;
  }
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus) {
    CFrameWnd::OnShowWindow(bShow, nStatus);
    // WM_SHOWWINDOW arrives before the window is on the screen, so the pop-ups are put off by
    // posting. The IsActive test keeps a later show from activating them again.
    if (bShow && !m_host.m_dropPopup.IsActive()) m_host.PostMessage(WM_APP + 2);
  }
  // A parent gets WM_DESTROY before its children are destroyed, so the host's window still exists
  // here and its drop registration can be revoked.
  afx_msg void OnDestroy() {
    m_host.m_expand.Deactivate();
    m_host.m_markerV.Deactivate();
    m_host.m_markerH.Deactivate();
    m_host.m_dropPopup.Deactivate();
    m_host.m_target.Revoke();
    CFrameWnd::OnDestroy();
  }
  // Sees messages posted to child windows as well, because MFC offers each one to the target's
  // parents before dispatching it. A sent message would bypass this method.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    // The host's fixed pop-ups appear once the page shows (posted from OnShowWindow).
    if (pMsg->message == WM_APP + 2 && pMsg->hwnd == m_host.m_hWnd) {
      m_host.ShowFixedPopups();
      return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(pMsg);
  }

  // The children are members, so they live as long as the frame, and the plain pointers between
  // them stay valid for that time.
  CCanvasWnd m_canvas;
  CItemsWnd m_items;
  CVirtualWnd m_virtual;
  CExpandHost m_host;
  CDragSource m_dragSource;
  CEdit m_counter;
  CStatic m_status, m_cacheStatus, m_canvasStatus, m_itemsStatus;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScrollFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

// The frame is created hidden. Showing it is up to the caller, and only then does OnShowWindow
// bring up the fixed pop-ups. Returns null if the window cannot be created.
CFrameWnd* CreatePage(const wchar_t* title) {
  auto* pFrame = new CScrollFrame;
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW, CRect(0, 0, kPageWidth, kPageHeight)))
    return nullptr;
  return pFrame;
}

}  // namespace gallery::scroll

CFrameWnd* CreateScrollPage(const wchar_t* title) { return gallery::scroll::CreatePage(title); }
