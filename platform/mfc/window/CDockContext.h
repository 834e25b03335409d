// What moves a dockable bar: a drag of the bar (docking it at the side its rectangle meets, or
// floating it where it is dropped), the sizing of a floating bar by its frame's edges, and the
// toggle between its last docked place and its last floating place.
#pragma once

#include "platform/mfc/base/CPoint.h"
#include "platform/mfc/base/CRect.h"

#include <windows.h>

class CControlBar;
class CDockBar;
class CFrameWnd;

class CDockContext
{
public:
    explicit CDockContext(CControlBar* pBar);
    virtual ~CDockContext();

    // Drags the bar from the screen point until the left button is released (Esc, a right
    // button or lost capture cancel). Holding Ctrl at the drop floats instead of docking.
    virtual void StartDrag(CPoint pt);
    // Sizes a floating bar by the frame edge nHitTest (HTLEFT ... HTBOTTOMRIGHT) from the screen
    // point until the button is released; Esc restores the size.
    virtual void StartResize(int nHitTest, CPoint pt);
    // A floating bar docks at its last docked place, a docked one floats at its last floating
    // place.
    virtual void ToggleDocking();
    // The dock bar a bar dropped at the screen rectangle would dock into; null: it floats.
    CDockBar* FindDockTarget(const CRect& rect, DWORD dwDockStyle) const;

    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    UINT m_uMRUDockID;
    CRect m_rectMRUDockPos;
    DWORD m_dwMRUFloatStyle;
    CPoint m_ptMRUFloatPos;
    BOOL m_bDragging;

protected:
    // Runs the tracking loop: fn gets each mouse position (screen); TRUE when the button was
    // released, FALSE when cancelled.
    template <class Fn> BOOL Track(Fn fn);
    CFrameWnd* DockSite() const;
};
