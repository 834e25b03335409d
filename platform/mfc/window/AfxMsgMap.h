// Message-map entries for window messages. Each ON_WM_* entry names its handler with
// the handler's own signature; the cast below checks it at compile time, and
// CWnd::OnWndMsg unpacks WPARAM and LPARAM for that signature before the call.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

// Builds the rows in which a window class lists its message handlers. An ON_WM_* macro ties
// together a message number, an AfxSig_ code and the member-pointer type its handler must have.
// AFX_WND_ENTRY casts the handler to that type, and AfxWndHandler then reduces it to the common
// AFX_PMSG, so from there on the code is the row's only record of the real signature. A code and a
// type that disagree would still compile, so they must be changed together. Rows for registered
// messages differ: they hold the address of a variable where the code would be.
class CWnd;

// Handler signatures of window messages (after the command signatures of CCmdTarget).
enum AfxSigWnd : UINT_PTR {
    // Numbering goes on from AfxSig_next, so no window signature shares a value with a command
    // signature.
    AfxSig_vv = AfxSig_next,  // void ()
    AfxSig_is,                // int (LPCREATESTRUCT)                WM_CREATE
    AfxSig_bD,                // BOOL (CDC*)                         WM_ERASEBKGND
    AfxSig_vwii,              // void (UINT, int, int)               WM_SIZE
    AfxSig_vii,               // void (int, int)                     WM_MOVE
    // Has the same handler type as AfxSig_vwp_nc, but here WPARAM carries the key flags and not a
    // hit test code.
    AfxSig_vwp,        // void (UINT, CPoint)                 mouse buttons and moves, client or non-client
    // The short is the wheel movement and is signed: 120 for one notch forward, -120 for one back.
    AfxSig_bwsp,       // BOOL (UINT, short, CPoint)          WM_MOUSEWHEEL
    AfxSig_vwsp,       // void (UINT, short, CPoint)          WM_MOUSEHWHEEL
    AfxSig_vwww,       // void (UINT, UINT, UINT)             keys and characters
    // Same handler type as AfxSig_vWl; the two differ only in the parameter that holds the window
    // handle. The cast cannot tell them apart, so a mix-up would show only at run time.
    AfxSig_vWw,        // void (CWnd*) from WPARAM            WM_SETFOCUS, WM_KILLFOCUS
    AfxSig_vWl,        // void (CWnd*) from LPARAM            WM_CAPTURECHANGED
    AfxSig_bWww,       // BOOL (CWnd*, UINT, UINT)            WM_SETCURSOR
    AfxSig_iWww,       // int (CWnd*, UINT, UINT)             WM_MOUSEACTIVATE
    AfxSig_vWp,        // void (CWnd*, CPoint)                WM_CONTEXTMENU
    AfxSig_vwwScroll,  // void (UINT, UINT, CScrollBar*)      WM_HSCROLL, WM_VSCROLL
    AfxSig_lp,         // LRESULT (CPoint)                    WM_NCHITTEST
    AfxSig_vbNcCalc,   // void (BOOL, NCCALCSIZE_PARAMS*)     WM_NCCALCSIZE
    AfxSig_hDWw,       // HBRUSH (CDC*, CWnd*, UINT)          WM_CTLCOLOR*
    AfxSig_vMinMax,    // void (MINMAXINFO*)                  WM_GETMINMAXINFO
    AfxSig_vPos,       // void (WINDOWPOS*)                   WM_WINDOWPOSCHANGING/CHANGED
    AfxSig_vbw,        // void (BOOL, UINT)                   WM_SHOWWINDOW
    AfxSig_vwWb,       // void (UINT, CWnd*, BOOL)            WM_ACTIVATE
    AfxSig_vbh,        // void (BOOL, DWORD)                  WM_ACTIVATEAPP
    AfxSig_vws,        // void (UINT, LPCWSTR)                WM_SETTINGCHANGE
    AfxSig_vwl,        // void (UINT, LPARAM)                 WM_SYSCOMMAND
    AfxSig_wv,         // UINT ()                             WM_GETDLGCODE
    // WM_ENDSESSION uses this code as well.
    AfxSig_vb,         // void (BOOL)                         WM_ENABLE
    AfxSig_bb,         // BOOL (BOOL)                         WM_NCACTIVATE
    AfxSig_vDraw,      // void (int, LPDRAWITEMSTRUCT)        WM_DRAWITEM
    AfxSig_vMeasure,   // void (int, LPMEASUREITEMSTRUCT)     WM_MEASUREITEM
    AfxSig_iCompare,   // int (int, LPCOMPAREITEMSTRUCT)      WM_COMPAREITEM
    AfxSig_vDelete,    // void (int, LPDELETEITEMSTRUCT)      WM_DELETEITEM
    AfxSig_vMwb,       // void (CMenu*, UINT, BOOL)           WM_INITMENUPOPUP
    AfxSig_vwwM,       // void (UINT, UINT, HMENU)            WM_MENUSELECT
    AfxSig_vDrop,      // void (HDROP)                        WM_DROPFILES
    AfxSig_bWCopy,     // BOOL (CWnd*, COPYDATASTRUCT*)       WM_COPYDATA
    AfxSig_vwRect,     // void (UINT, LPRECT)                 WM_SIZING, WM_MOVING
    // UINT_PTR is wider than UINT in a 64-bit build, so a timer number has to be kept in full
    // width.
    AfxSig_vTimer,     // void (UINT_PTR)                     WM_TIMER
    AfxSig_bHelp,      // BOOL (HELPINFO*)                    WM_HELP
    // Both parameters reach the handler as they were sent, for messages whose meaning only the
    // sender and the handler know.
    AfxSig_lwl,        // LRESULT (WPARAM, LPARAM)            ON_MESSAGE, ON_REGISTERED_MESSAGE
    AfxSig_l,          // LRESULT ()                          WM_THEMECHANGED
    AfxSig_bv,         // BOOL ()                             WM_QUERYENDSESSION
    AfxSig_vwW,        // void (UINT, CWnd*)                  WM_ENTERIDLE (reason, window)
    AfxSig_vwp_nc,     // void (UINT, CPoint)                 WM_NCxBUTTONx (hit test, screen point)
    // Ends the numbering and is not a signature. A new code goes before it, so that it stays above
    // all the others.
    AfxSig_wnd_end
};

// Registered messages are stored as this marker with the address of the variable that
// holds the registered number.
#define AFX_REGISTERED_MESSAGE_MARKER 0xC000

// Takes any member-pointer type and gives up the type information; the result may be called only
// after it has been cast back to the type that the row's code stands for.
template <typename PMF> AFX_PMSG AfxWndHandler(PMF pmf)
{
    return AfxMsgHandler(pmf);
}

// The cast runs from a member of ThisClass to a member of CWnd, so ThisClass must derive from
// CWnd. It also picks the right overload by its parameters and refuses a handler whose parameters
// or return type differ. The three zeros are fields that a plain window message does not use, and
// the closing comma lets rows follow each other.
#define AFX_WND_ENTRY(msg, sig, type, fn)                                                                    \
    {(UINT)(msg), 0, 0, 0, (UINT_PTR)(sig), AfxWndHandler(static_cast<type>(&ThisClass::fn))},

// For messages without a macro of their own, such as those at WM_USER or WM_APP and above. The
// handler unpacks WPARAM and LPARAM itself.
#define ON_MESSAGE(message, memberFxn)                                                                       \
    AFX_WND_ENTRY(message, AfxSig_lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)
// The number comes from RegisterWindowMessage at run time and cannot be a constant in the table,
// so the row stores where to find it. The variable must therefore be an object with an address
// that lives as long as the map. With the code's field taken, the signature is fixed to that of
// ON_MESSAGE.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    {AFX_REGISTERED_MESSAGE_MARKER,                                                                          \
     0,                                                                                                      \
     0,                                                                                                      \
     0,                                                                                                      \
     (UINT_PTR)(&(nMessageVariable)),                                                                        \
     AfxWndHandler(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},

// The int result matters: -1 makes the creation of the window fail, 0 lets it go on.
#define ON_WM_CREATE() AFX_WND_ENTRY(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() AFX_WND_ENTRY(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
// Normally the last message a window gets, after its children are gone; OnDestroy runs while they
// still exist.
#define ON_WM_NCDESTROY() AFX_WND_ENTRY(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE() AFX_WND_ENTRY(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
// The handler gets no device context. It has to validate the window, usually through BeginPaint,
// or WM_PAINT keeps coming.
#define ON_WM_PAINT() AFX_WND_ENTRY(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
// The message carries an update region in WPARAM, which this signature does not pass on.
#define ON_WM_NCPAINT() AFX_WND_ENTRY(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
// A nonzero result tells Windows that the background is done; zero leaves it marked for erasing.
#define ON_WM_ERASEBKGND() AFX_WND_ENTRY(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// The UINT tells how the window was sized (SIZE_MINIMIZED, SIZE_MAXIMIZED and so on); the two ints
// are the new client width and height.
#define ON_WM_SIZE() AFX_WND_ENTRY(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
// The position can be negative, for instance on a monitor to the left of the primary one, so the
// two halves of LPARAM are signed.
#define ON_WM_MOVE() AFX_WND_ENTRY(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
// The rectangle is in screen coordinates and belongs to the drag in progress: a handler changes it
// in place to steer the size. ON_WM_MOVING works the same way for the position.
#define ON_WM_SIZING() AFX_WND_ENTRY(WM_SIZING, AfxSig_vwRect, void (CWnd::*)(UINT, LPRECT), OnSizing)
#define ON_WM_MOVING() AFX_WND_ENTRY(WM_MOVING, AfxSig_vwRect, void (CWnd::*)(UINT, LPRECT), OnMoving)
// A handler written as OnTimer(UINT) matches in a 32-bit build, where both types are the same, but
// fails the cast in a 64-bit one.
#define ON_WM_TIMER() AFX_WND_ENTRY(WM_TIMER, AfxSig_vTimer, void (CWnd::*)(UINT_PTR), OnTimer)
// The point is in client coordinates. While the mouse is captured it can lie outside the window
// and be negative.
#define ON_WM_MOUSEMOVE() AFX_WND_ENTRY(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN()                                                                                  \
    AFX_WND_ENTRY(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WND_ENTRY(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
// Sent only to windows whose class has the CS_DBLCLKS style; it takes the place of the second
// button-down message. The same holds for the right and middle buttons.
#define ON_WM_LBUTTONDBLCLK()                                                                                \
    AFX_WND_ENTRY(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()                                                                                  \
    AFX_WND_ENTRY(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WND_ENTRY(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()                                                                                \
    AFX_WND_ENTRY(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()                                                                                  \
    AFX_WND_ENTRY(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WND_ENTRY(WM_MBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK()                                                                                \
    AFX_WND_ENTRY(WM_MBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk)
// Unlike the button messages, this one gives the point in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                                   \
    AFX_WND_ENTRY(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
// Returns nothing, unlike OnMouseWheel, and so needs a code of its own.
#define ON_WM_MOUSEHWHEEL()                                                                                  \
    AFX_WND_ENTRY(WM_MOUSEHWHEEL, AfxSig_vwsp, void (CWnd::*)(UINT, short, CPoint), OnMouseHWheel)
// Comes only after it has been requested with TrackMouseEvent, and each request is good for one
// message. ON_WM_MOUSEHOVER and ON_WM_NCMOUSELEAVE depend on such a request too.
#define ON_WM_MOUSELEAVE() AFX_WND_ENTRY(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
#define ON_WM_MOUSEHOVER()                                                                                   \
    AFX_WND_ENTRY(WM_MOUSEHOVER, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseHover)
// For the non-client messages the UINT is a hit test code such as HTCAPTION, and the point is in
// screen coordinates.
#define ON_WM_NCMOUSEMOVE()                                                                                  \
    AFX_WND_ENTRY(WM_NCMOUSEMOVE, AfxSig_vwp_nc, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
#define ON_WM_NCMOUSELEAVE() AFX_WND_ENTRY(WM_NCMOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnNcMouseLeave)
#define ON_WM_NCLBUTTONDOWN()                                                                                \
    AFX_WND_ENTRY(WM_NCLBUTTONDOWN, AfxSig_vwp_nc, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP()                                                                                  \
    AFX_WND_ENTRY(WM_NCLBUTTONUP, AfxSig_vwp_nc, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK()                                                                              \
    AFX_WND_ENTRY(WM_NCLBUTTONDBLCLK, AfxSig_vwp_nc, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN()                                                                                \
    AFX_WND_ENTRY(WM_NCRBUTTONDOWN, AfxSig_vwp_nc, void (CWnd::*)(UINT, CPoint), OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP()                                                                                  \
    AFX_WND_ENTRY(WM_NCRBUTTONUP, AfxSig_vwp_nc, void (CWnd::*)(UINT, CPoint), OnNcRButtonUp)
// Takes a screen point and returns the HT* code that decides which mouse messages follow, so
// returning HTCAPTION lets the user drag the window by that spot.
#define ON_WM_NCHITTEST() AFX_WND_ENTRY(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
// The BOOL is WPARAM. When it is false, the message's LPARAM points to a single RECT only, so a
// handler must not touch the other fields of NCCALCSIZE_PARAMS then.
#define ON_WM_NCCALCSIZE()                                                                                   \
    AFX_WND_ENTRY(WM_NCCALCSIZE, AfxSig_vbNcCalc, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
// FALSE while the window is being deactivated keeps its title bar as it is; while it is being
// activated the result is ignored.
#define ON_WM_NCACTIVATE() AFX_WND_ENTRY(WM_NCACTIVATE, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate)
// The three values are the virtual key, the repeat count and the flags; the last two are the low
// and high words of LPARAM.
#define ON_WM_KEYDOWN() AFX_WND_ENTRY(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WND_ENTRY(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
// The first value is a character here, not a virtual key, so it depends on the shift state and the
// keyboard layout.
#define ON_WM_CHAR() AFX_WND_ENTRY(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN()                                                                                   \
    AFX_WND_ENTRY(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WND_ENTRY(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_WND_ENTRY(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
// The window passed is the one that loses the focus, and for ON_WM_KILLFOCUS the one that receives
// it. The handle in the message may be null, so the handler must allow for no window.
#define ON_WM_SETFOCUS() AFX_WND_ENTRY(WM_SETFOCUS, AfxSig_vWw, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WND_ENTRY(WM_KILLFOCUS, AfxSig_vWw, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED()                                                                               \
    AFX_WND_ENTRY(WM_CAPTURECHANGED, AfxSig_vWl, void (CWnd::*)(CWnd*), OnCaptureChanged)
// TRUE ends the processing; otherwise the default handling may set another cursor over the one the
// handler chose.
#define ON_WM_SETCURSOR()                                                                                    \
    AFX_WND_ENTRY(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_MOUSEACTIVATE()                                                                                \
    AFX_WND_ENTRY(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
// The point is in screen coordinates, and it is (-1, -1) when the menu was asked for from the
// keyboard, so the handler has to choose a place itself.
#define ON_WM_CONTEXTMENU()                                                                                  \
    AFX_WND_ENTRY(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
// The message has a scroll bar handle only when a scroll bar control sent it, and null for the
// window's own bar. The position holds 16 bits, so long ranges need GetScrollInfo.
#define ON_WM_HSCROLL()                                                                                      \
    AFX_WND_ENTRY(WM_HSCROLL, AfxSig_vwwScroll, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL()                                                                                      \
    AFX_WND_ENTRY(WM_VSCROLL, AfxSig_vwwScroll, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
// One entry serves every WM_CTLCOLOR* message; nCtlColor tells which (CTLCOLOR_EDIT, ...).
#define WM_CTLCOLOR 0x0019
// The row is filed under 0x0019, which is none of the WM_CTLCOLOR* numbers (0x0132 to 0x0138), so
// those have to be mapped to it before the map is searched. The brush returned stays in use after
// the call, so the handler must keep it alive.
#define ON_WM_CTLCOLOR()                                                                                     \
    AFX_WND_ENTRY(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
// For a window with a sizing frame this can arrive before WM_CREATE, so a handler must not count
// on anything that OnCreate sets up.
#define ON_WM_GETMINMAXINFO()                                                                                \
    AFX_WND_ENTRY(WM_GETMINMAXINFO, AfxSig_vMinMax, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
// Comes before the change, and the handler may still edit the structure to alter it.
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    AFX_WND_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_vPos, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
// Comes after the change. The default handling of this message is what sends WM_SIZE and WM_MOVE,
// so a handler that does not pass it on cuts off OnSize and OnMove.
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    AFX_WND_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_vPos, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_SHOWWINDOW() AFX_WND_ENTRY(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
// State and minimized flag share WPARAM, as its low and high words; the other window comes from
// LPARAM.
#define ON_WM_ACTIVATE()                                                                                     \
    AFX_WND_ENTRY(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
// The DWORD is the number of the thread that owns the other application's window.
#define ON_WM_ACTIVATEAPP()                                                                                  \
    AFX_WND_ENTRY(WM_ACTIVATEAPP, AfxSig_vbh, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
// The string names the area that changed and can be null, so it has to be tested before it is
// compared.
#define ON_WM_SETTINGCHANGE()                                                                                \
    AFX_WND_ENTRY(WM_SETTINGCHANGE, AfxSig_vws, void (CWnd::*)(UINT, LPCWSTR), OnSettingChange)
#define ON_WM_SYSCOLORCHANGE() AFX_WND_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_CANCELMODE() AFX_WND_ENTRY(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
// Windows uses the low four bits of the command itself, so a handler compares nID & 0xFFF0 with
// the SC_ constants.
#define ON_WM_SYSCOMMAND()                                                                                   \
    AFX_WND_ENTRY(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_GETDLGCODE() AFX_WND_ENTRY(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_ENABLE() AFX_WND_ENTRY(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
// The int is the control's number, or 0 when the item belongs to a menu. This goes to the owner of
// the control, not to the control itself.
#define ON_WM_DRAWITEM()                                                                                     \
    AFX_WND_ENTRY(WM_DRAWITEM, AfxSig_vDraw, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM()                                                                                  \
    AFX_WND_ENTRY(WM_MEASUREITEM, AfxSig_vMeasure, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
// The result is the sort order of the two items: -1, 0 or 1.
#define ON_WM_COMPAREITEM()                                                                                  \
    AFX_WND_ENTRY(WM_COMPAREITEM, AfxSig_iCompare, int (CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_DELETEITEM()                                                                                   \
    AFX_WND_ENTRY(WM_DELETEITEM, AfxSig_vDelete, void (CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem)
// The UINT is the position of the item that opens the menu, and the BOOL is true for the window's
// system menu.
#define ON_WM_INITMENUPOPUP()                                                                                \
    AFX_WND_ENTRY(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// When a menu closes, the flags are 0xFFFF and the menu handle is null, so a handler has to test
// for this before it looks up an item.
#define ON_WM_MENUSELECT()                                                                                   \
    AFX_WND_ENTRY(WM_MENUSELECT, AfxSig_vwwM, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect)
// The handler owns the HDROP and has to release it with DragFinish.
#define ON_WM_DROPFILES() AFX_WND_ENTRY(WM_DROPFILES, AfxSig_vDrop, void (CWnd::*)(HDROP), OnDropFiles)
// The data is valid only during the call, so a handler copies what it wants to keep.
#define ON_WM_COPYDATA()                                                                                     \
    AFX_WND_ENTRY(WM_COPYDATA, AfxSig_bWCopy, BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*), OnCopyData)
// Message and handler have different names here: the entry is for WM_HELP but calls OnHelpInfo.
#define ON_WM_HELPINFO() AFX_WND_ENTRY(WM_HELP, AfxSig_bHelp, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)
#define ON_WM_THEMECHANGED() AFX_WND_ENTRY(WM_THEMECHANGED, AfxSig_l, LRESULT (CWnd::*)(), OnThemeChanged)
#define ON_WM_ENTERIDLE() AFX_WND_ENTRY(WM_ENTERIDLE, AfxSig_vwW, void (CWnd::*)(UINT, CWnd*), OnEnterIdle)
// FALSE refuses the end of the session, TRUE agrees to it. Work that cannot be undone belongs in
// OnEndSession, since another application may still refuse.
#define ON_WM_QUERYENDSESSION()                                                                              \
    AFX_WND_ENTRY(WM_QUERYENDSESSION, AfxSig_bv, BOOL (CWnd::*)(), OnQueryEndSession)
// The BOOL tells whether the session is really ending; it is false when the end was refused after
// the query.
#define ON_WM_ENDSESSION() AFX_WND_ENTRY(WM_ENDSESSION, AfxSig_vb, void (CWnd::*)(BOOL), OnEndSession)
// Brackets the loop in which the user moves or sizes the window, together with ON_WM_EXITSIZEMOVE,
// so costly layout can wait for the end.
#define ON_WM_ENTERSIZEMOVE() AFX_WND_ENTRY(WM_ENTERSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE() AFX_WND_ENTRY(WM_EXITSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnExitSizeMove)
