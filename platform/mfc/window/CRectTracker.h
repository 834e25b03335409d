// A rectangle dragged with the mouse: TrackRubberBand captures the mouse from a start point and
// moves the rectangle's second corner with it until the left button is released, telling
// OnChangedRect each time the rectangle changes. Escape, a right press or the loss of the
// capture cancel it. While it tracks, DrawTrackerRect draws the band (a dotted frame unless a
// subclass draws its own feedback), and AdjustRect keeps a band that has moved at least the
// minimum size away from the start in each direction.
#pragma once

#include "platform/mfc/base/CRect.h"

class CDC;
class CWnd;

class CRectTracker
{
public:
    CRectTracker();
    CRectTracker(LPCRECT rect, UINT style);
    virtual ~CRectTracker() = default;

    // Tracks from point (client coordinates of wnd); TRUE when the released rectangle differs from
    // the empty rectangle at the start point. A cancel answers FALSE and puts the rectangle back
    // where it started. With allowInvert the corner may pass the start point (the rectangle is
    // then not normalised).
    BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);
    // Called after each change with the rectangle before it.
    virtual void OnChangedRect(const CRect& rectOld);
    // Draws the band over wnd's client area (XOR: drawing it again at the same place erases it).
    virtual void DrawTrackerRect(LPCRECT rect, CWnd* clipTo, CDC* dc, CWnd* wnd);
    // The minimum-size rule, applied to each new corner: a band narrower (or lower) than
    // m_sizeMin has its moving corner placed exactly the minimum away from the start, in the
    // direction of the movement (none counts as positive). handle is the corner that moves.
    virtual void AdjustRect(int handle, LPRECT rect);
    // Which of the eight resize handles a rectangle of this tracker shows (bits: the four corners
    // clockwise from the top-left, then the four sides from the top), and their size in pixels.
    virtual UINT GetHandleMask() const;
    virtual int GetHandleSize(LPCRECT rect = nullptr) const;

    // The standard cursors of the eight handles and of a move, the class library's own cursor
    // resources.
    enum TrackerCursor : UINT {
        kCursorSizeNWSE = 30983,
        kCursorSizeNESW = 30984,
        kCursorSizeNS = 30985,
        kCursorSizeWE = 30986,
        kCursorMove = 30987,
        kCursorSizeAll = 30988,
    };

    CRect m_rect;
    UINT m_nStyle = 0;
    // Twice the profile's in-place border width ("windows", "oleinplaceborderwidth", 4 if unset).
    CSize m_sizeMin;
    int m_nHandleSize;
};
