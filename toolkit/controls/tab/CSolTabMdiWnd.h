// The tab strip of an MDI frame's children: one item per child, kept in step with the MDI
// client through a hook on its window procedure; an item's text and icon come from its child
// when it is painted; selecting an item activates its child and the close and help buttons act
// on it.
#pragma once

#include <windows.h>

#include "toolkit/controls/tab/CSolTabWnd.h"
#include "toolkit/foundation/hook/CSolHookSink.h"

class CSolTabMdiWnd;

// Implemented for the toolkit's tab strip only; the template keeps the name of the layer.
template <class TBase>
class CSolTMWI;

template <>
class CSolTMWI<CSolTabWnd> : public CSolTabWnd, public CSolHookSink {
public:
  CSolTMWI();
  ~CSolTMWI() override;

  BOOL QueryMdiMode() override { return TRUE; }
  BOOL Create(CWnd* pParentWnd, const RECT& rect, UINT nID, DWORD dwWindowStyle, DWORD dwTabStyle,
              CCreateContext* pContext = nullptr) override;
  void SyncVisibility() override;
  BOOL OnButtonClick(int nHitCode, BOOL bDown, int nButton, UINT nFlags) override;
  BOOL OnItemClick(int nIndex, BOOL bDown, int nButton, UINT nFlags) override;
  BOOL OnSelectionChange(int nOld, int nNew, BOOL bBefore) override;
  CSolCmdIcon* OnQueryItemIcon(TAB_ITEM_INFO* pItem) override;
  LPCWSTR OnQueryItemText(TAB_ITEM_INFO* pItem) override;
  void OnItemInserted(int nIndex, TAB_ITEM_INFO* pItem) override;
  void OnAllItemsRemoved(BOOL bBefore) override;

  virtual CWnd* GetMdiFrame();
  virtual HWND GetMdiClient();
  virtual void SyncWithMdi();
  virtual void UpdateVisibility();
  int FindItemByWindow(HWND hWnd, int nStart = -1, BOOL bVisible = FALSE, BOOL bHidden = FALSE) {
    return FindItemByData(reinterpret_cast<LPARAM>(hWnd), nStart, bVisible, bHidden);
  }
  TAB_ITEM_INFO* GetSelectedItem() { return GetItem(GetSelection()); }

  // Print preview and in-place activation hide the strip; the bars' queries answer them
  // (none yet: the strip shows whenever it has items).
  virtual BOOL IsFrameInPrintPreview() { return FALSE; }

  bool DispatchHookedMessage(LRESULT& lResult, HWND hWnd, UINT nMsg, WPARAM& wParam, LPARAM& lParam) override;

  // Before the MDI client's frame is computed, and painting the margin areas: nothing here.
  virtual void OnMdiClientCalcFrame(RECT& rcClient) {}
  virtual void PaintMdiClientMargins(CDC& dc, const CRect& rcWindow, const CRect& rcInner) {}

  // The MDI client's margins besides its border (left, top, right, bottom), two sets that add.
  CRect m_rcMargins1 = CRect(0, 0, 0, 0);
  CRect m_rcMargins2 = CRect(0, 0, 0, 0);

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The side of the MDI client the visible strip lies on (-1 hidden): there the client keeps
  // no border of its own.
  int StripSideOfClient();
  void OnMdiClientNcCalcSize(HWND hClient, NCCALCSIZE_PARAMS* pParams);
  void OnMdiClientNcPaint(HWND hClient);
  void OnStripNcPaint();

  CSolCmdIcon m_iconCache;
  BOOL m_bSynchronizing = FALSE;
};

class CSolTabMdiWnd : public CSolTMWI<CSolTabWnd> {
  DECLARE_DYNCREATE(CSolTabMdiWnd)
public:
  CSolTabMdiWnd();
  ~CSolTabMdiWnd() override;
};
