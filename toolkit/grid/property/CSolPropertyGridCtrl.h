// The property grid control: a child window of its own class ("Solvane-PropertyGridCtrl")
// that holds a combo box bar listing stores to choose from (top), a tool bar switching between
// the views (below it), the categorised and the sorted views (one shown at a time, filling the
// middle) and a tip bar at the bottom with the focused item's name and description, resizable
// by its top edge. It keeps a pointer to the store it shows and never deletes a store.
//
// The children are made once: by Create, or for a control subclassed from a dialog template
// when the posted init message is handled, or earlier by the first operation that needs them.
// Each control binds its window to a command profile of its own (the instance name, formatted
// with the control's address and the thread and process ids) and removes it when its window
// goes. The bars' commands and idle updates reach the control: tool-bar buttons 30388 and 30389
// show the categorised and the sorted view, command 4097 shows or hides the tool bar.
#pragma once

#include <vector>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CWnd.h"

class CCmdUI;
class CSolPropertyGridWnd;
class CSolPropertyStore;

class CSolPropertyGridCtrl : public CWnd {
  DECLARE_DYNCREATE(CSolPropertyGridCtrl)
public:
  // Child ids and resources.
  enum : UINT {
    kToolBarId = 4097,
    kTipBarId = 4098,
    kComboBarId = 4099,
    kCategorizedViewId = 30388,
    kSortedViewId = 30389,
    kToolBarResourceId = 30387,
    kSplitterCursorId = 30260,
  };
  // State bits.
  enum : BYTE {
    kStateCreating = 0x01,
    kStateInPreTranslate = 0x02,
    kStateIdleUpdates = 0x04,
    kStateInIdleUpdate = 0x08,
    kStateChildrenMade = 0x10,
  };
  static constexpr const wchar_t* kClassName = L"Solvane-PropertyGridCtrl";
  // "CSolPropertyGridCtrl::g_nMsgInitPropertyGridCtrl": sent or posted to make the children.
  static const UINT g_nMsgInitPropertyGridCtrl;

  CSolPropertyGridCtrl();
  ~CSolPropertyGridCtrl() override;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual BOOL Create(CWnd* pParent, UINT nID, const RECT& rect,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP, DWORD dwExStyle = 0);
  virtual void RefreshTipBar();
  virtual CSolPropertyGridWnd* GetActiveView();
  virtual void RebuildViews();
  virtual CSolPropertyStore* SetPropertyStore(CSolPropertyStore* pStore);
  virtual CSolPropertyStore* GetPropertyStore() const;
  virtual BOOL CreateBars();
  virtual BOOL CreateViews();
  // Shown views first (front), hidden ones after, in z-order.
  virtual void GetGridViews(std::vector<CSolPropertyGridWnd*>& views);
  virtual BOOL OnChildCommand(CWnd* pChild, UINT nID, int nCode, void* pExtra);
  virtual void RecalcLayout();
  virtual void CreateChildren();

  // The first child after pStartChild (from the first when null) whose window object is of the
  // class; the children are made first. Null without a window.
  CWnd* GetChildByRuntimeClass(CRuntimeClass* pClass, CWnd* pStartChild = nullptr);
  const CString& GetInstanceName() const { return m_strInstanceName; }
  BYTE GetState() const { return m_nState; }
  static BOOL RegisterWndClass();

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  bool IsStillMe(HWND hWnd) const;

  CString m_strInstanceName;
  CSolPropertyStore* m_pStore = nullptr;
  BYTE m_nState = kStateIdleUpdates;
};
