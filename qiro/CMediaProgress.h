// The dialog's seek bar: a progress bar whose range is the medium's duration in ms and whose
// position is the playing position; a click puts the time under it on the bar and asks the dialog
// to seek there (WM_HSCROLL).
#pragma once

#include "platform/mfc/window/CProgressCtrl.h"

class CMediaProgress : public CProgressCtrl {
public:
  CMediaProgress();
  ~CMediaProgress() override;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()
};
