/*
 * Passes OLE drag callbacks from a pop-up to another drop target, choosing through Target() which
 * window that target gets to see. Registration lasts as long as the object: the constructor
 * registers the pop-up and the destructor revokes it. The pointers are borrowed and never deleted
 * here, so they must stay valid while callbacks can arrive; a null target makes the callbacks
 * refuse the drag.
 */
#include "toolkit/grid/CSolRedirectOleDropTarget.h"

CSolRedirectOleDropTarget::CSolRedirectOleDropTarget(COleDropTarget* pTarget, CWnd* pWndOverride,
                                                     CWnd* pPopup)
    : m_pTarget(pTarget), m_pWndOverride(pWndOverride), m_pPopup(pPopup) {
  // The pop-up must already have its window, since OLE registers drop targets by window handle.
  Register(pPopup);
}

CSolRedirectOleDropTarget::~CSolRedirectOleDropTarget() { Revoke(); }

DROPEFFECT CSolRedirectOleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                                  CPoint point) {
  return m_pTarget ? m_pTarget->OnDragEnter(Target(pWnd), pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT CSolRedirectOleDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                                 CPoint point) {
  return m_pTarget ? m_pTarget->OnDragOver(Target(pWnd), pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

BOOL CSolRedirectOleDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect,
                                       CPoint point) {
  return m_pTarget ? m_pTarget->OnDrop(Target(pWnd), pDataObject, dropEffect, point) : FALSE;
}

DROPEFFECT CSolRedirectOleDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject,
                                               DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point) {
  // -1 is MFC's answer for an OnDropEx that did not handle the drop; the framework then goes on to
  // OnDrop.
  return m_pTarget ? m_pTarget->OnDropEx(Target(pWnd), pDataObject, dropDefault, dropList, point)
                   : DROPEFFECT(-1);
}

void CSolRedirectOleDropTarget::OnDragLeave(CWnd* pWnd) {
  if (m_pTarget) m_pTarget->OnDragLeave(Target(pWnd));
}

DROPEFFECT CSolRedirectOleDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) {
  return m_pTarget ? m_pTarget->OnDragScroll(Target(pWnd), dwKeyState, point) : DROPEFFECT_NONE;
}
