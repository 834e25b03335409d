// A tree control whose item texts may hold several lines (separated by CR LF): each visible
// item's text part is painted again over the control's own painting, its lines trimmed and laid
// in equal bands, in the highlight colours with the focus and the menu colours without.
#pragma once

#include "platform/mfc/window/CTreeCtrl.h"

class CTreeCtrlEx : public CTreeCtrl {
  DECLARE_DYNAMIC(CTreeCtrlEx)

public:
  CTreeCtrlEx() = default;

protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};
