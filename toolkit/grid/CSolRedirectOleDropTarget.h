// The drop target a content-expand pop-up registers when its host asks: every drag callback
// goes on to the host's own drop target, with the override window (when given) in place of
// the pop-up, so that a drop onto the pop-up lands in the host.
#pragma once

#include "platform/mfc/window/COleDropTarget.h"

class CSolRedirectOleDropTarget : public COleDropTarget {
public:
  // Registers itself as pPopup's drop target.
  CSolRedirectOleDropTarget(COleDropTarget* pTarget, CWnd* pWndOverride, CWnd* pPopup);
  ~CSolRedirectOleDropTarget() override;

  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;
  DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) override;

  COleDropTarget* m_pTarget;
  CWnd* m_pWndOverride;
  CWnd* m_pPopup;

private:
  CWnd* Target(CWnd* pWnd) const { return m_pWndOverride ? m_pWndOverride : pWnd; }
};
