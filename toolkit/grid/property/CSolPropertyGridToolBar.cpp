/*
 * Builds the control's tool bar in a fixed order, first the bar's window, then its buttons, then
 * the owner that receives their commands.
 */
#include "toolkit/grid/property/CSolPropertyGridToolBar.h"

#include "toolkit/grid/property/CSolPropertyGridCtrl.h"

IMPLEMENT_DYNAMIC(CSolPropertyGridToolBar, CSolToolControlBar)

CSolPropertyGridToolBar::CSolPropertyGridToolBar(CSolPropertyGridCtrl* pCtrl) : m_pCtrl(pCtrl) {
  m_nToolBarFlags |= kPropertyGridBar;
}

CSolPropertyGridToolBar::~CSolPropertyGridToolBar() = default;

CSolBarContentExpandButton* CSolPropertyGridToolBar::CreateTrailingButton() { return nullptr; }

BOOL CSolPropertyGridToolBar::Create(CWnd* pParent, BOOL bVisible) {
  // Set before the base call so that the flag already holds while the window is being made.
  m_nBarFlags |= kStandaloneBar;
  if (!CSolToolControlBar::Create(nullptr, pParent, CSolPropertyGridCtrl::kToolBarId,
                                  kBarStyle | (bVisible ? WS_VISIBLE : 0)))
    return FALSE;
  // Without the resource the bar stays empty.
  LoadToolBarResource(CSolPropertyGridCtrl::kToolBarResourceId, RGB(242, 242, 242));
  if (m_pCtrl) SetOwner(m_pCtrl);
  return TRUE;
}

void CSolPropertyGridToolBar::PostNcDestroy() {
  // Read first, because the object must not be used after the deletion below.
  const bool autoDelete = (m_nOptions & kAutoDelete) != 0;
  CSolToolControlBar::PostNcDestroy();
  if (autoDelete) delete this;
}
