// The viewer's main view as start-up needs it: the window in the viewer's background colour.
// Pages, scrolling and tools come with the main view.
#pragma once

#include "platform/mfc/window/CView.h"

class CQuorrelView : public CView {
  DECLARE_DYNCREATE(CQuorrelView)
public:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  void OnDraw(CDC* pDC) override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

protected:
  DECLARE_MESSAGE_MAP()
};
