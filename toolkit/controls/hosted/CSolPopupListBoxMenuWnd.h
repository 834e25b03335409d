// The list-box variant of the control popup: a list box that selects the item under the
// mouse, accepts it on a click or Enter and reports through callbacks (a callback answering
// TRUE has handled the event) or registered messages to the popup's command receiver.
#pragma once

#include "platform/mfc/window/CListBox.h"
#include "toolkit/controls/hosted/CSolPopupControlMenuWnd.h"

class CSolPopupInplaceListBox;

struct SolPopupListBoxCallbacks {
  enum { kSelChange = 0, kSelEndOK = 1, kSelEndCancel = 2 };
  typedef bool (*PSELECTION)(CSolPopupInplaceListBox* pListBox, LPVOID pCookie, int nCode);
  typedef bool (*PINITCONTENT)(CSolPopupInplaceListBox* pListBox, LPVOID pCookie);
  typedef bool (*PDRAWITEM)(CSolPopupInplaceListBox* pListBox, LPVOID pCookie, DRAWITEMSTRUCT* pDis);
  typedef bool (*PMEASUREITEM)(CSolPopupInplaceListBox* pListBox, LPVOID pCookie, MEASUREITEMSTRUCT* pMis);

  PSELECTION m_pfnSelection = nullptr;
  LPVOID m_pSelectionCookie = nullptr;
  PINITCONTENT m_pfnInitContent = nullptr;
  LPVOID m_pInitContentCookie = nullptr;
  PDRAWITEM m_pfnDrawItem = nullptr;
  PMEASUREITEM m_pfnMeasureItem = nullptr;
  LPVOID m_pItemCookie = nullptr;
};

class CSolPopupInplaceListBox : public CListBox, public SolPopupListBoxCallbacks {
  DECLARE_DYNCREATE(CSolPopupInplaceListBox)
public:
  // The record of the list-box messages: the list box and the selection or the structure.
  struct NOTIFICATION {
    CSolPopupInplaceListBox* pListBox;
    LPARAM lValue;
  };
  static UINT g_nMsgPopupListBoxInitContent, g_nMsgPopupListBoxItemDraw, g_nMsgPopupListBoxItemMeasure,
      g_nMsgPopupListBoxSelEndOK, g_nMsgPopupListBoxSelEndCancel, g_nMsgPopupListBoxSelChange;

  CSolPopupInplaceListBox() = default;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
  virtual void OnSelEndOK();
  virtual void OnSelEndCancel(BOOL bSilent);
  virtual void OnSelChange();

  LPARAM m_lParamNotification = 0;
  BYTE m_nFlags = 0;  // 0x01 closing

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The popup that hosts the list box, null when it is gone.
  CSolPopupControlMenuWnd* GetPopup() const;
  HWND GetReceiver() const;
  void Send(UINT nMessage, LPARAM lValue);
  LRESULT OnRetranslate(CSolPopupControlMenuWnd::ControlInputRetranslateInfo& info);
  void OnMouseMoveItem(CPoint point);
  void EndSelection(bool bAccept, BOOL bSilent);
};

class CSolPopupListBoxMenuWnd : public CSolPopupControlMenuWnd, public SolPopupListBoxCallbacks {
  DECLARE_DYNCREATE(CSolPopupListBoxMenuWnd)
public:
  explicit CSolPopupListBoxMenuWnd(LPARAM lParamNotification = 0, DWORD dwListBoxStyle = 0x50200160);

  HWND CreateChildControl(const CRect& rect) override;

  LPARAM m_lParamNotification;
  DWORD m_dwListBoxStyle;

protected:
  // The list box object the popup makes (the undo list makes its own kind).
  virtual CSolPopupInplaceListBox* NewListBox() { return new CSolPopupInplaceListBox; }
};
