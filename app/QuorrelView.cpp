#include "app/QuorrelView.h"

#include "app/AppGlobals.h"
#include "platform/mfc/gdi/CDC.h"

IMPLEMENT_DYNCREATE(CQuorrelView, CView)

BEGIN_MESSAGE_MAP(CQuorrelView, CView)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CQuorrelView::PreCreateWindow(CREATESTRUCTW& cs) {
  CView::PreCreateWindow(cs);
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

void CQuorrelView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, static_cast<COLORREF>(gBackgroundColor));
}

BOOL CQuorrelView::OnEraseBkgnd(CDC*) { return TRUE; }  // OnDraw covers everything
