// The view a frame shows while it previews printing. Only its class is known here: a frame
// whose active view is one is in print preview, and bars keep their layout meanwhile.
#pragma once

#include "platform/mfc/window/CView.h"

class CPreviewView : public CView
{
    DECLARE_DYNCREATE(CPreviewView)
public:
    CPreviewView();
    void OnDraw(CDC* pDC) override;
};
