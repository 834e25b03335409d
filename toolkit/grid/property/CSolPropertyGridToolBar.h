// The property grid's tool bar: the buttons of tool-bar resource 30387 (the two view
// commands), without a content-expand button, owned by the control so that its commands and
// updates go there. Without the resource it stays empty.
#pragma once

#include "toolkit/bars/CSolToolControlBar.h"

class CSolPropertyGridCtrl;

class CSolPropertyGridToolBar : public CSolToolControlBar {
  DECLARE_DYNAMIC(CSolPropertyGridToolBar)
public:
  enum : BYTE { kAutoDelete = 0x01 };
  enum : DWORD { kBarStyle = 0x4600283C };

  explicit CSolPropertyGridToolBar(CSolPropertyGridCtrl* pCtrl = nullptr);
  ~CSolPropertyGridToolBar() override;

  CSolBarContentExpandButton* CreateTrailingButton() override;

  virtual BOOL Create(CWnd* pParent, BOOL bVisible);
  virtual void SetPropertyGridCtrl(CSolPropertyGridCtrl* pCtrl) { m_pCtrl = pCtrl; }
  virtual CSolPropertyGridCtrl* GetPropertyGridCtrl() const { return m_pCtrl; }

  BYTE m_nOptions = 0;

protected:
  void PostNcDestroy() override;

  CSolPropertyGridCtrl* m_pCtrl;
};
