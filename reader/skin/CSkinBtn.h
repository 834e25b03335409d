// A picture button that tells its parent when the mouse rests on it (a WM_TIMER with id 2 sent
// to the parent), as the link tips' close button needs.
#pragma once

#include "platform/mfc/window/CMFCButton.h"

class CSkinBtn : public CMFCButton {
  DECLARE_DYNAMIC(CSkinBtn)

public:
  CSkinBtn() = default;
  BOOL m_tracking = FALSE;

protected:
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnMouseHover(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()
};
