// A rectangle dragged with the mouse: TrackRubberBand captures the mouse from a start point and
// moves the rectangle's second corner with it until the left button is released (or Escape is
// pressed), telling OnChangedRect each time the rectangle changes.
#pragma once

#include "platform/mfc/base/CRect.h"

class CWnd;

class CRectTracker
{
public:
    CRectTracker() = default;
    CRectTracker(LPCRECT rect, UINT style);
    virtual ~CRectTracker() = default;

    // Tracks from point (client coordinates of wnd); TRUE when the released rectangle differs from
    // the empty rectangle at the start point. Escape ends tracking and answers FALSE. With
    // allowInvert the corner may pass the start point (the rectangle is then not normalised).
    BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);
    // Called after each change with the rectangle before it.
    virtual void OnChangedRect(const CRect& rectOld);

    CRect m_rect;
    UINT m_nStyle = 0;
};
