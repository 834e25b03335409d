/*
 * Lays out a tabbed group and keeps its strip in step with its pages. The pages are entries of the
 * dock bar's array, and CalcFixedLayout does the real work: it settles the selection, places the
 * pages, rebuilds the strip and has the group's caption repainted. A click on a tab and InsertPage
 * both reach it through SelectPage. Since rebuilding the strip changes its selection too,
 * m_bSyncing marks that time so the change is not taken for a user's choice.
 */
#include "toolkit/bars/CSolDynTabControlBar.h"

#include <algorithm>

#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CFrameWnd.h"

IMPLEMENT_DYNCREATE(CSolDockDynTabBar, CSolDockDynBar)
IMPLEMENT_DYNCREATE(CSolDynTabControlBar, CSolDynControlBar)

namespace {

constexpr UINT kTabStripId = 0x7E00;
constexpr int kParked = -30000;  // where the pages that are not shown wait

}  // namespace

BOOL CSolDynTabWnd::OnSelectionChange(int, int nNew, BOOL bBefore) {
  // Only the notice after a change counts. The item data is a bare page pointer that may be out of
  // date, so it is checked against the list of bars before use.
  if (!bBefore && !m_bSyncing && m_pGroup && nNew >= 0) {
    auto* pPage = reinterpret_cast<CSolControlBar*>(GetItemData(nNew));
    if (pPage && CSolControlBar::IsBarListed(pPage)) m_pGroup->OnPageSelected(pPage);
  }
  return TRUE;
}

// ---- the tabbed dock bar ----------------------------------------------------------------------

CSolDockDynTabBar::CSolDockDynTabBar() : CSolDockDynBar(0), m_pSelected(nullptr) {}

int CSolDockDynTabBar::StripHeight() { return ::GetSystemMetrics(SM_CYSMCAPTION) + 6; }

std::vector<CSolControlBar*> CSolDockDynTabBar::GetPages(bool bVisibleOnly) const {
  std::vector<CSolControlBar*> pages;
  for (INT_PTR i = 1; i < m_arrBars.GetSize(); i++) {
    CControlBar* pBar = GetDockedControlBar(int(i));
    if (!pBar || !pBar->IsKindOf(RUNTIME_CLASS(CSolControlBar))) continue;
    if (bVisibleOnly && !pBar->IsVisible()) continue;
    pages.push_back(static_cast<CSolControlBar*>(pBar));
  }
  return pages;
}

CSolControlBar* CSolDockDynTabBar::GetSelectedPage() const {
  const std::vector<CSolControlBar*> pages = GetPages(true);
  // m_pSelected is only compared, never dereferenced, so a page that has been destroyed is simply
  // not found and the first visible one is used.
  if (std::find(pages.begin(), pages.end(), m_pSelected) != pages.end()) return m_pSelected;
  return pages.empty() ? nullptr : pages.front();
}

void CSolDockDynTabBar::SelectPage(CSolControlBar* pPage) {
  m_pSelected = pPage;
  // The stretch argument must be TRUE; otherwise CalcFixedLayout only reports the size and the new
  // selection is not applied.
  CalcFixedLayout(TRUE, IsHorizontal());
}

void CSolDockDynTabBar::SyncTabs() {
  if (!m_wndTabs.m_hWnd) return;
  m_wndTabs.m_bSyncing = true;
  m_wndTabs.RemoveAllItems();
  // Items are inserted in the order of GetPages(true), so a page's index in this list is also its
  // tab index.
  const std::vector<CSolControlBar*> pages = GetPages(true);
  CSolControlBar* pSelected = GetSelectedPage();
  int selected = 0;
  for (size_t i = 0; i < pages.size(); i++) {
    CString title;
    pages[i]->GetWindowText(title);
    m_wndTabs.InsertItem(title.GetString(), nullptr, TRUE, 0, -1, LPARAM(pages[i]), FALSE);
    if (pages[i] == pSelected) selected = int(i);
  }
  if (!pages.empty()) m_wndTabs.SetSelection(selected, TRUE, FALSE);
  m_wndTabs.UpdateTabWnd(TRUE);
  m_wndTabs.m_bSyncing = false;
}

CSize CSolDockDynTabBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  CRect rw(0, 0, 0, 0);
  if (m_hWnd) GetWindowRect(&rw);
  // The dock bar keeps the size it was given; the layout only fills it. Without bStretch the call
  // is a pure query.
  const CSize result(rw.Width(), rw.Height());
  if (!m_hWnd || !bStretch) return result;
  // The group (this dock bar's parent once it has been moved into it) hears of the choices.
  CControlBar* pContainer = GetContainer();
  m_wndTabs.m_pGroup = pContainer && pContainer->IsKindOf(RUNTIME_CLASS(CSolDynTabControlBar))
                           ? static_cast<CSolDynTabControlBar*>(pContainer)
                           : nullptr;
  if (!m_wndTabs.m_hWnd)
    m_wndTabs.Create(this, CRect(0, 0, 0, 0), kTabStripId, WS_CHILD | WS_CLIPSIBLINGS, 1 /* bottom */);
  CRect client;
  GetClientRect(&client);
  const std::vector<CSolControlBar*> pages = GetPages(true);
  CSolControlBar* pSelected = GetSelectedPage();
  // Stores the fallback as well: if the selected page was hidden, the first visible one becomes
  // the selection and stays so when the old page is shown again.
  m_pSelected = pSelected;
  // The strip never exceeds the client height. With two pages and a StripHeight of 28, a client
  // height of 200 leaves 172 for the page, while a height of 20 gives a strip of 20 and a page of
  // 0.
  const int strip = pages.size() > 1 ? std::min<int>(StripHeight(), std::max<LONG>(0, client.Height())) : 0;
  const CRect pageRect(client.left, client.top, client.right, std::max(client.top, client.bottom - strip));
  const bool horz = IsHorizontal();
  for (CSolControlBar* pPage : pages) {
    (horz ? pPage->m_nHorzLength : pPage->m_nVertLength) = horz ? pageRect.Width() : pageRect.Height();
    (horz ? pPage->m_nHorzThickness : pPage->m_nVertThickness) = horz ? pageRect.Height() : pageRect.Width();
    CRect r = pageRect;
    // Unselected pages are moved away and not hidden, because GetPages(true) goes by visibility: a
    // hidden page would lose its tab.
    if (pPage != pSelected) r.OffsetRect(kParked - r.left, kParked - r.top);
    pPage->SetWindowPos(pPage == pSelected ? &CWnd::wndTop : nullptr, r.left, r.top, r.Width(), r.Height(),
                        SWP_NOACTIVATE | SWP_FRAMECHANGED | (pPage == pSelected ? 0 : SWP_NOZORDER));
    pPage->RepositionChildWindow(-1, -1, TRUE);
  }
  if (m_wndTabs.m_hWnd) {
    SyncTabs();
    if (strip > 0) {
      m_wndTabs.SetWindowPos(&CWnd::wndTop, client.left, client.bottom - strip, client.Width(), strip,
                             SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
      m_wndTabs.ShowWindow(SW_HIDE);
    }
  }
  if (CControlBar* pGroup = GetContainer()) pGroup->SendMessage(WM_NCPAINT);
  return result;
}

// ---- the group --------------------------------------------------------------------------------

CSolDockDynBar* CSolDynTabControlBar::CreateInnerDockBar() { return new CSolDockDynTabBar; }

CSolDockDynTabBar* CSolDynTabControlBar::GetTabBar() const {
  return static_cast<CSolDockDynTabBar*>(m_pInnerDockBar);
}

BOOL CSolDynTabControlBar::IsBarWithGripper(bool* pbCaptionAtTop, bool* pbHasText) const {
  // Skips CSolDynControlBar's version on purpose of the call: the group answers about its gripper
  // as an ordinary resizable bar does.
  return CSolControlBar::IsBarWithGripper(pbCaptionAtTop, pbHasText);
}

void CSolDynTabControlBar::GetCaptionText(CString& text) const {
  text.Empty();
  if (CSolDockDynTabBar* pTabs = GetTabBar(); pTabs && pTabs->m_hWnd)
    if (CSolControlBar* pPage = pTabs->GetSelectedPage()) pPage->GetCaptionText(text);
}

CSize CSolDynTabControlBar::CalcMinSize() const {
  CSize size(0, 0);
  CSolDockDynTabBar* pTabs = GetTabBar();
  if (!pTabs || !pTabs->m_hWnd) return size;
  // Pages share one rectangle, so the largest minimum counts, not the sum: pages of 100x50 and
  // 80x120 give 100x120.
  for (CSolControlBar* pPage : pTabs->GetPages(true)) {
    size.cx = std::max<LONG>(size.cx, pPage->GetMinWidth());
    size.cy = std::max<LONG>(size.cy, pPage->GetMinHeight());
  }
  return size;
}

BOOL CSolDynTabControlBar::InsertPage(CSolControlBar* pBar, int nIndex) {
  CSolDockDynTabBar* pTabs = GetTabBar();
  if (!pBar || !pTabs || !pTabs->m_hWnd) return FALSE;
  // Entries 1 .. n hold the pages in one row; the array ends with a null.
  CPtrArray& arr = pTabs->m_arrBars;
  while (arr.GetSize() < 2 || arr[arr.GetSize() - 1] != nullptr) arr.Add(nullptr);
  // Leaves out entry 0 and the closing null. For {null, A, B, null} the count is 2: index 0
  // inserts at 1, while -1 or 5 inserts at 3, just before the closing null.
  const int count = int(arr.GetSize()) - 2;
  const int at = 1 + (nIndex < 0 ? count : std::min(nIndex, count));
  arr.InsertAt(at, pBar);
  pBar->SetParent(pTabs);
  pBar->m_pDockBar = pTabs;
  const DWORD align = pTabs->IsHorizontal() ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT;
  pBar->SetBarStyle((pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | align | CBRS_BORDER_ANY);
  pBar->SetWindowPos(
      nullptr, 0, 0, 0, 0,
      SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  // Must come after the bar is in the array and shown, or GetSelectedPage would not find it among
  // the visible pages and would select another.
  pTabs->SelectPage(pBar);
  return TRUE;
}

void CSolDynTabControlBar::OnPageSelected(CSolControlBar* pPage) {
  // When a tab click leads here, the strip's items are rebuilt while its OnSelectionChange is
  // still running, so that method must not rely on the old items after this call.
  if (CSolDockDynTabBar* pTabs = GetTabBar()) pTabs->SelectPage(pPage);
  SendMessage(WM_NCPAINT);
}
