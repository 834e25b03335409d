// A bar along one side of its frame: it takes its strip of the frame's client area when the
// frame lays out its children (WM_SIZEPARENT), and none while it is hidden, so that the frame
// can show and hide it with a menu command. A bar may also dock: its frame's dock bars hold it
// in rows, it floats in a small frame of its own, and a show or hide may wait for the frame's
// next layout (delayed show).
#pragma once

#include "platform/mfc/window/CWnd.h"

class CFrameWnd;
class CDockBar;
class CDockContext;

// Bar styles, kept in m_dwStyle (not in the window style).
#define CBRS_FLOATING 0x0001L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_TOP CBRS_ALIGN_TOP
#define CBRS_BOTTOM CBRS_ALIGN_BOTTOM
#define CBRS_LEFT CBRS_ALIGN_LEFT
#define CBRS_RIGHT CBRS_ALIGN_RIGHT
#define CBRS_NOALIGN 0x0000L
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ALL 0x0040FFFFL

// Modes of CalcDynamicLayout.
#define LM_STRETCH 0x01
#define LM_HORZ 0x02
#define LM_MRUWIDTH 0x04
#define LM_HORZDOCK 0x08
#define LM_VERTDOCK 0x10
#define LM_LENGTHY 0x20
#define LM_COMMIT 0x40

// The frame's dock bars, one per side, and the dock bar of a floating frame.
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F

class CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // The bar's size along and across its side; the base class has none.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // The size for a layout mode (LM_ flags) and, when positive, a length; the base class
    // answers its fixed size.
    virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);
    // Visible, or to be shown at the next layout, and not to be hidden then.
    BOOL IsVisible() const;
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    // Whether this bar is a frame's dock bar (the bar that holds docked bars); plain bars
    // answer FALSE.
    virtual BOOL IsDockBar() const { return FALSE; }
    // The sides the bar may dock to (CBRS_ALIGN_ bits, with CBRS_FLOAT_MULTI); creates the bar's
    // dock context on first use.
    void EnableDocking(DWORD dwDockStyle);
    // Docked in a floating frame's dock bar.
    BOOL IsFloating() const;
    // The frame the bar is docked to, or for a bar not docked its parent frame.
    CFrameWnd* GetDockingFrame() const;
    // Asks to be shown or hidden at the next layout of the frame.
    virtual void DelayShow(BOOL bShow);
    // Resolves a pending delayed show or hide (applied when the layout moves windows) and
    // answers the bar's effective style: its bar style plus WS_VISIBLE when it shows.
    DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout);
    // Updates the states of what the bar holds from the target's command handlers.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);
    // Paints the client area; the base bar fills it with the button face.
    virtual void DoPaint(CDC* pDC);
    // The client rectangle less the borders the bar style asks for.
    virtual void CalcInsideRect(CRect& rect, BOOL bHorz) const;

    // The frame the bar is docked to, null when it is not docked.
    CFrameWnd* m_pDockSite;
    // The dock bar holding the bar, null while it is not docked.
    CDockBar* m_pDockBar;
    // What drags, floats and re-docks the bar; null until docking is enabled.
    CDockContext* m_pDockContext;
    DWORD m_dwDockStyle;
    // Delayed-show state.
    enum StateFlags { delayHide = 1, delayShow = 2, tempHide = 4, statusSet = 8 };
    UINT m_nStateFlags;
    // The bar deletes itself after its window is destroyed.
    BOOL m_bAutoDelete;
    int m_cxLeftBorder, m_cxRightBorder, m_cyTopBorder, m_cyBottomBorder;

    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();

protected:
    void PostNcDestroy() override;
    // Leaves the frame's bar list and the dock bar (the bar is going away).
    void DetachFromDockSite();

    DWORD m_dwStyle;

    DECLARE_MESSAGE_MAP()
};
