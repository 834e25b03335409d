#include "reader/skin/CSkinBtn.h"

IMPLEMENT_DYNAMIC(CSkinBtn, CMFCButton)

BEGIN_MESSAGE_MAP(CSkinBtn, CMFCButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

void CSkinBtn::OnMouseMove(UINT flags, CPoint point) {
  CMFCButton::OnMouseMove(flags, point);
  // Armed after the button's own leave request, so that the hover request stays with it.
  if (!m_tracking) {
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1};
    m_tracking = ::TrackMouseEvent(&tme);
  }
}

void CSkinBtn::OnMouseHover(UINT, CPoint) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_TIMER, 2, 0);
  Default();
}

void CSkinBtn::OnMouseLeave() {
  m_tracking = FALSE;
  CMFCButton::OnMouseLeave();
}
