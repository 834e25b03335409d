// Tabbed groups: bars dropped on another bar's caption become pages of a CSolDynTabControlBar,
// a container whose dynamic dock bar shows one page at a time above a tab strip (hidden while
// only one page is visible). The group's caption shows the selected page's title; the strip's
// selection selects the page.
#pragma once

#include <windows.h>

#include <vector>

#include "toolkit/bars/CSolDynControlBar.h"
#include "toolkit/controls/tab/CSolTabWnd.h"

class CSolDynTabControlBar;

// The group's tab strip: one item per visible page, its data the page.
class CSolDynTabWnd : public CSolTabWnd {
public:
  CSolDynTabControlBar* m_pGroup = nullptr;
  bool m_bSyncing = false;

protected:
  BOOL OnSelectionChange(int nOld, int nNew, BOOL bBefore) override;
};

class CSolDockDynTabBar : public CSolDockDynBar {
  DECLARE_DYNCREATE(CSolDockDynTabBar)
public:
  CSolDockDynTabBar();

  // The selected page fills the client area above the strip; the others wait outside it.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  // The pages in array order (only the visible ones when asked).
  std::vector<CSolControlBar*> GetPages(bool bVisibleOnly) const;
  // The selected page, the first visible one when the selection is gone or hidden.
  CSolControlBar* GetSelectedPage() const;
  void SelectPage(CSolControlBar* pPage);
  // The strip's items follow the visible pages.
  void SyncTabs();
  static int StripHeight();

  CSolDynTabWnd m_wndTabs;
  CSolControlBar* m_pSelected;
};

class CSolDynTabControlBar : public CSolDynControlBar {
  DECLARE_DYNCREATE(CSolDynTabControlBar)
public:
  CSolDynTabControlBar() = default;

  CSolDockDynBar* CreateInnerDockBar() override;
  BOOL IsBarWithGripper(bool* pbCaptionAtTop = nullptr, bool* pbHasText = nullptr) const override;
  void GetCaptionText(CString& text) const override;
  CSize CalcMinSize() const override;
  CSolDockDynTabBar* GetTabBar() const;
  // Makes the bar a page at the index (the last page when negative) and selects it.
  BOOL InsertPage(CSolControlBar* pBar, int nIndex);
  void OnPageSelected(CSolControlBar* pPage);
};
