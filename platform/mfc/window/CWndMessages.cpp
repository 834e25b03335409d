// Message dispatch of CWnd: the message-map search, the unpacking of each handler
// signature, commands and notifications, reflection to child controls, and the
// default handlers.
#include "platform/mfc/window/CWnd.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/AfxWndState.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CMenu.h"
#include "platform/mfc/window/CScrollBar.h"

// Routes a message arriving at a window to a C++ handler. OnWndMsg is the entry: WM_COMMAND and
// WM_NOTIFY go to OnCommand and OnNotify, which offer the message to the child control first and
// then to command routing; other messages are looked up in the map chain and unpacked by
// DispatchWndMsg. Reflection reads the thread's lastSentMsg instead of taking the message as
// arguments, so it depends on that record still describing the message in progress. A FALSE result
// means that no handler took the message. The plain handlers at the end fall back on Default().
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
// The end of every window: the object lets go of its handle, then PostNcDestroy.
ON_WM_NCDESTROY()
// Owner-drawn controls hear about their items through reflection from the parent.
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
ON_WM_CTLCOLOR()
// The system tells top-level windows only; controls that follow the system colours hear it
// from their top-level window.
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

namespace {

// The entry for a window message, searched through the map chain.
const AFX_MSGMAP_ENTRY* FindWndEntry(const AFX_MSGMAP* pMap, UINT message)
{
    // Ids from 0xC000 to 0xFFFF are the range RegisterWindowMessage hands out at run time, so they
    // cannot stand as constants in a static map and need the marker comparison below.
    const bool registered = message >= 0xC000 && message <= 0xFFFF;
    // The walk starts at the map the caller passes and moves towards the base classes, so the
    // first match wins and a derived class's entry hides a base entry for the same message.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e && e->nSig != AfxSig_end; ++e) {
            if (registered) {
                // A registered entry carries the address of the variable holding the id in nSig,
                // not a signature. The marker must be tested first, because only then may nSig be
                // read as a pointer.
                if (e->nMessage == AFX_REGISTERED_MESSAGE_MARKER && e->nSig &&
                    *reinterpret_cast<const UINT*>(e->nSig) == message)
                    return e;
            } else if (e->nMessage == message && e->nSig >= AfxSig_next && e->nSig < AfxSig_wnd_end) {
                return e;
            }
        }
    }
    // Null tells OnWndMsg that no class in the chain handles the message.
    return nullptr;
}

CPoint PointOf(LPARAM lParam)
{
    // The casts to short keep the sign. On a monitor left of or above the primary one coordinates
    // are negative: an lParam of 0x0014FFF6 gives x = -10 and y = 20, where plain LOWORD would
    // give x = 65526.
    return CPoint(short(LOWORD(lParam)), short(HIWORD(lParam)));
}

// Answers every update as enabled unless a handler disables it.
class CTestCmdUI : public CCmdUI
{
public:
    // Starting enabled lets a command without an update handler run.
    CTestCmdUI() : m_bEnabled(TRUE) {}
    void Enable(BOOL bOn) override
    {
        m_bEnabled = bOn;
        // Marks that a handler has decided the state; OnCommand itself reads only m_bEnabled.
        m_bEnableChanged = TRUE;
    }
    // Check marks, radio marks and text have no meaning when the question is only whether the
    // command may run, so these three overrides discard them and touch no menu or control.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCWSTR) override {}
    BOOL m_bEnabled;
};

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Handlers write into this local, so the caller's pResult stays untouched when the message
    // turns out to be unhandled.
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        // OnCommand reports only handled or not, so a handled command always gives the result 1.
        if (OnCommand(wParam, lParam)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        // A null header or a null sender is turned away here, which is why OnNotify can use the
        // header without checking it again.
        if (pNMHDR && pNMHDR->hwndFrom && OnNotify(wParam, lParam, &lResult)) {
            if (pResult)
                *pResult = lResult;
            return TRUE;
        }
        return FALSE;
    }
    // The seven colour messages share one map entry, so only the lookup id is replaced. The
    // original message still goes to DispatchWndMsg, which derives the control type from it.
    UINT lookup = message;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
        lookup = WM_CTLCOLOR;
    const AFX_MSGMAP_ENTRY* pEntry = FindWndEntry(GetMessageMap(), lookup);
    if (!pEntry)
        return FALSE;
    // A signature the switch does not know counts as unhandled, the same as having no entry.
    if (!DispatchWndMsg(pEntry, message, wParam, lParam, &lResult))
        return FALSE;
    // The handler may have destroyed and deleted this object: only the result is written.
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
// Recasts the stored pointer to the member type named by the signature code, then splits wParam
// and lParam into that type's arguments. The code in the map entry must match the handler's real
// parameter list: nothing checks it at run time, and a mismatch calls the function with wrong
// arguments. To add a signature, add a case here and keep its code inside the range FindWndEntry
// accepts.
BOOL CWnd::DispatchWndMsg(const AFX_MSGMAP_ENTRY* pEntry, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT* pResult)
{
    AFX_PMSG pfn = pEntry->pfn;
    UINT_PTR sig = pEntry->nSig;
    // For these entries nSig is an address, so the signature is fixed: registered messages take
    // raw wParam and lParam and return an LRESULT.
    if (pEntry->nMessage == AFX_REGISTERED_MESSAGE_MARKER)
        sig = AfxSig_lwl;
    LRESULT& r = *pResult;
    // Void handlers leave this 0, the usual reply for a processed message; the cases that need
    // another answer set it after the call.
    r = 0;
#define AFX_CALL(type, ...) (this->*reinterpret_cast<type>(pfn))(__VA_ARGS__)
    switch (sig) {
    case AfxSig_vv:
        AFX_CALL(void(CWnd::*)());
        break;
    case AfxSig_is:
        r = AFX_CALL(int(CWnd::*)(LPCREATESTRUCT), reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_bD:
        r = AFX_CALL(BOOL(CWnd::*)(CDC*), CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_vwii:
        // Width and height, or the like, come as signed 16-bit halves of lParam.
        AFX_CALL(void(CWnd::*)(UINT, int, int), UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam)));
        break;
    case AfxSig_vii:
        AFX_CALL(void(CWnd::*)(int, int), short(LOWORD(lParam)), short(HIWORD(lParam)));
        break;
    case AfxSig_vwp:
    case AfxSig_vwp_nc:
        AFX_CALL(void(CWnd::*)(UINT, CPoint), UINT(wParam), PointOf(lParam));
        break;
    case AfxSig_bwsp:
        // The low word holds the key flags and the high word the signed wheel distance: 0xFF88
        // becomes -120, one notch backwards.
        r = AFX_CALL(BOOL(CWnd::*)(UINT, short, CPoint), UINT(LOWORD(wParam)), short(HIWORD(wParam)),
                     PointOf(lParam));
        break;
    case AfxSig_vwsp:
        AFX_CALL(void(CWnd::*)(UINT, short, CPoint), UINT(LOWORD(wParam)), short(HIWORD(wParam)),
                 PointOf(lParam));
        break;
    case AfxSig_vwww:
        // One lParam serves two arguments: for a key message the low word is the repeat count and
        // the high word holds the scan code and flags.
        AFX_CALL(void(CWnd::*)(UINT, UINT, UINT), UINT(wParam), UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));
        break;
    case AfxSig_vWw:
        AFX_CALL(void(CWnd::*)(CWnd*), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case AfxSig_vWl:
        AFX_CALL(void(CWnd::*)(CWnd*), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
        break;
    case AfxSig_bWww:
        r = AFX_CALL(BOOL(CWnd::*)(CWnd*, UINT, UINT), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                     UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));
        break;
    case AfxSig_iWww:
        r = AFX_CALL(int(CWnd::*)(CWnd*, UINT, UINT), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                     UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));
        break;
    case AfxSig_vWp:
        // The point may be (-1, -1), as when WM_CONTEXTMENU comes from the keyboard and lParam is
        // -1.
        AFX_CALL(void(CWnd::*)(CWnd*, CPoint), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                 PointOf(lParam));
        break;
    case AfxSig_vwwScroll:
        // The position has only 16 bits here; a handler for a range beyond 65535 reads the full
        // value through GetScrollInfo.
        AFX_CALL(void(CWnd::*)(UINT, UINT, CScrollBar*), UINT(LOWORD(wParam)), UINT(HIWORD(wParam)),
                 static_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_lp:
        r = AFX_CALL(LRESULT(CWnd::*)(CPoint), PointOf(lParam));
        break;
    case AfxSig_vbNcCalc:
        AFX_CALL(void(CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), BOOL(wParam),
                 reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
        break;
    case AfxSig_hDWw:
        // The subtraction gives the CTLCOLOR_ type: WM_CTLCOLORSTATIC, 0x0138, minus 0x0132 is 6,
        // CTLCOLOR_STATIC. The returned brush handle travels back as the message result.
        r = reinterpret_cast<LRESULT>(
            AFX_CALL(HBRUSH(CWnd::*)(CDC*, CWnd*, UINT), CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                     CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), UINT(message - WM_CTLCOLORMSGBOX)));
        break;
    case AfxSig_vMinMax:
        AFX_CALL(void(CWnd::*)(MINMAXINFO*), reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_vPos:
        AFX_CALL(void(CWnd::*)(WINDOWPOS*), reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_vbw:
        AFX_CALL(void(CWnd::*)(BOOL, UINT), BOOL(wParam), UINT(lParam));
        break;
    case AfxSig_vwWb:
        // The low word is the activation state and the high word tells whether the window is
        // minimized.
        AFX_CALL(void(CWnd::*)(UINT, CWnd*, BOOL), UINT(LOWORD(wParam)),
                 CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), BOOL(HIWORD(wParam)));
        break;
    case AfxSig_vbh:
        AFX_CALL(void(CWnd::*)(BOOL, DWORD), BOOL(wParam), DWORD(lParam));
        break;
    case AfxSig_vws:
        AFX_CALL(void(CWnd::*)(UINT, LPCWSTR), UINT(wParam), reinterpret_cast<LPCWSTR>(lParam));
        break;
    case AfxSig_vwl:
        AFX_CALL(void(CWnd::*)(UINT, LPARAM), UINT(wParam), lParam);
        break;
    case AfxSig_wv:
        r = LRESULT(AFX_CALL(UINT(CWnd::*)()));
        break;
    case AfxSig_vb:
        AFX_CALL(void(CWnd::*)(BOOL), BOOL(wParam));
        break;
    case AfxSig_bb:
        r = AFX_CALL(BOOL(CWnd::*)(BOOL), BOOL(wParam));
        break;
    case AfxSig_vDraw:
        AFX_CALL(void(CWnd::*)(int, LPDRAWITEMSTRUCT), int(wParam),
                 reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // Owner-draw messages are answered with TRUE when processed. The handler returns void, so
        // the answer is supplied here; the measure and delete cases do the same.
        r = TRUE;
        break;
    case AfxSig_vMeasure:
        AFX_CALL(void(CWnd::*)(int, LPMEASUREITEMSTRUCT), int(wParam),
                 reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_iCompare:
        // The sign of the result gives the sort order, so it is passed back unchanged.
        r = AFX_CALL(int(CWnd::*)(int, LPCOMPAREITEMSTRUCT), int(wParam),
                     reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case AfxSig_vDelete:
        AFX_CALL(void(CWnd::*)(int, LPDELETEITEMSTRUCT), int(wParam),
                 reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        r = TRUE;
        break;
    case AfxSig_vMwb:
        AFX_CALL(void(CWnd::*)(CMenu*, UINT, BOOL), CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),
                 UINT(LOWORD(lParam)), BOOL(HIWORD(lParam)));
        break;
    case AfxSig_vwwM:
        AFX_CALL(void(CWnd::*)(UINT, UINT, HMENU), UINT(LOWORD(wParam)), UINT(HIWORD(wParam)),
                 reinterpret_cast<HMENU>(lParam));
        break;
    case AfxSig_vDrop:
        AFX_CALL(void(CWnd::*)(HDROP), reinterpret_cast<HDROP>(wParam));
        break;
    case AfxSig_bWCopy:
        r = AFX_CALL(BOOL(CWnd::*)(CWnd*, COPYDATASTRUCT*), CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),
                     reinterpret_cast<COPYDATASTRUCT*>(lParam));
        break;
    case AfxSig_vwRect:
        AFX_CALL(void(CWnd::*)(UINT, LPRECT), UINT(wParam), reinterpret_cast<LPRECT>(lParam));
        // The handler may have edited the rectangle through the pointer, and WM_SIZING and
        // WM_MOVING expect TRUE when processed.
        r = TRUE;
        break;
    case AfxSig_vTimer:
        AFX_CALL(void(CWnd::*)(UINT_PTR), UINT_PTR(wParam));
        break;
    case AfxSig_bHelp:
        r = AFX_CALL(BOOL(CWnd::*)(HELPINFO*), reinterpret_cast<HELPINFO*>(lParam));
        break;
    case AfxSig_lwl:
        r = AFX_CALL(LRESULT(CWnd::*)(WPARAM, LPARAM), wParam, lParam);
        break;
    case AfxSig_l:
        r = AFX_CALL(LRESULT(CWnd::*)());
        break;
    case AfxSig_bv:
        r = AFX_CALL(BOOL(CWnd::*)());
        break;
    case AfxSig_vwW:
        AFX_CALL(void(CWnd::*)(UINT, CWnd*), UINT(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
        break;
    default:
        // No call was made, and OnWndMsg passes this on as unhandled.
        return FALSE;
    }
#undef AFX_CALL
    return TRUE;
}
#pragma GCC diagnostic pop

// ---- commands and notifications -----------------------------------------------------

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // For a control the high word of wParam is its notification code and lParam its handle; a menu
    // item or accelerator has no handle, which is what separates the two branches.
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu item or an accelerator: a command that its update handler disables
        // does not run, even when the key is pressed or the message is posted.
        if (nID == 0)
            return FALSE;
        CTestCmdUI state;
        state.m_nID = nID;
        // The return value is ignored on purpose of the test: without an update handler the state
        // simply stays enabled.
        OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
        // The high word only tells menu from accelerator, so it is replaced by the code under
        // which command handlers are mapped.
        nCode = CN_COMMAND;
    } else {
        // The control sees its own notification first (ON_CONTROL_REFLECT).
        if (ReflectLastMsg(hWndCtrl))
            return TRUE;
        // Without an id no ON_CONTROL style entry can match; the control itself has already been
        // asked.
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    HWND hWndCtrl = pNMHDR->hwndFrom;
    UINT nID = UINT(pNMHDR->idFrom);
    int nCode = int(pNMHDR->code);
    // The control goes first; if it takes the notification, the parent's own handlers do not see
    // it.
    if (ReflectLastMsg(hWndCtrl, pResult))
        return TRUE;
    AFX_NOTIFY notify = {pResult, pNMHDR};
    // The message number goes into the high word so that notify codes cannot be mistaken for
    // WM_COMMAND codes: NM_CLICK, -2, becomes 0x004EFFFE. The handler writes its answer through
    // the pResult held in the structure.
    return OnCmdMsg(nID, int(MAKELONG(WORD(nCode), WM_NOTIFY)), &notify, nullptr);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    // Only a control with a permanent C++ object can handle its own messages; for a bare handle
    // the parent goes on by itself.
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    if (!pWnd)
        return FALSE;
    // The copy in the thread state supplies the message, so call this before anything that could
    // leave a different message recorded there.
    const MSG& m = AfxWndThreadState().lastSentMsg;
    return pWnd->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Override point: a control class that draws or measures itself can catch the raw message here
    // before the map-based reflection.
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Turns a parent's message into a lookup in the control's own map, using id 0 and a code offset by
// WM_REFLECT_BASE. The offset keeps a reflected notification apart from one that the control
// receives from its own children.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND: {
        int nCode = HIWORD(wParam);
        // The qualified call bypasses any OnCmdMsg override, so the search stays in this object's
        // map and is not routed on to other targets.
        if (CCmdTarget::OnCmdMsg(0, int(MAKELONG(WORD(nCode), WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                                 nullptr)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        LRESULT dummy = 0;
        // Handlers write their result unconditionally, so a caller that passed no pResult gets a
        // local one to write to.
        AFX_NOTIFY notify = {pResult ? pResult : &dummy, pNMHDR};
        return CCmdTarget::OnCmdMsg(0, int(MAKELONG(WORD(int(pNMHDR->code)), WM_REFLECT_BASE + WM_NOTIFY)),
                                    &notify, nullptr);
    }
    default:
        // Owner-draw and colour messages end here unless the control overrides OnChildNotify, and
        // the parent then falls back on Default().
        return FALSE;
    }
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // For a menu, hwndItem holds a menu handle instead of a window, so there is no control to
    // reflect to.
    if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct->CtlType != ODT_MENU) {
        // The measure structure has no window handle, so the control is found by its id among this
        // window's children.
        if (ReflectLastMsg(::GetDlgItem(m_hWnd, nIDCtl)))
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    LRESULT r = 0;
    // A control's answer replaces the default order entirely, including 0 for equal items.
    if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &r))
        return int(r);
    return int(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    // The control may colour itself (the reflected message); otherwise the default.
    LRESULT lResult = 0;
    // A TRUE reflection returns whatever brush the control set, which is null if it set none.
    if (pWnd && pWnd->m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult))
        return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

// ---- command user interface --------------------------------------------------------

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CCmdUI state;
    CWnd wndTemp;  // a stack object, so that no temporary map entry outlives the loop
    for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT)) {
        int id = ::GetDlgCtrlID(hWndChild);
        // Controls without a usable id cannot be matched with an update handler. An id of -1 kept
        // in 16 bits reads back as 0xFFFF, so it is tested apart from IDC_STATIC.
        if (id == 0 || id == 0xFFFF || id == IDC_STATIC)
            continue;
        state.m_nID = UINT(id);
        CWnd* pPerm = FromHandlePermanent(hWndChild);
        if (pPerm) {
            state.m_pOther = pPerm;
        } else {
            wndTemp.m_hWnd = hWndChild;
            state.m_pOther = &wndTemp;
        }
        // Automatic check boxes and radio buttons keep working without a handler.
        BOOL bAutoButton = FALSE;
        if (::SendMessageW(hWndChild, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) {
            // The low four bits hold the button type: style 0x50010003 gives 3, BS_AUTOCHECKBOX.
            UINT style = UINT(::GetWindowLongW(hWndChild, GWL_STYLE)) & 0x0F;
            bAutoButton = style == BS_AUTOCHECKBOX || style == BS_AUTO3STATE || style == BS_AUTORADIOBUTTON;
        }
        // Other controls without a handler are disabled when the caller asks for it.
        state.DoUpdate(pTarget, bDisableIfNoHndler && !bAutoButton);
        // The handle is only borrowed, so it is dropped before the next round and before wndTemp
        // is destroyed.
        wndTemp.m_hWnd = nullptr;
    }
}

// Visits the children in Z order and, with bDeep, each child's own children after it. With
// bOnlyPerm the message goes straight to the C++ object's procedure and bare windows are skipped,
// yet the descent still passes through them, so an object below a bare window is reached.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (bOnlyPerm) {
            if (CWnd* pWnd = FromHandlePermanent(hChild))
                AfxCallWndProc(pWnd, hChild, message, wParam, lParam);
        } else {
            ::SendMessageW(hChild, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(hChild)) {
            // A stack object lends the child a CWnd for the recursion; clearing the handle
            // afterwards keeps its destructor from acting on a window it does not own.
            CWnd wnd;
            wnd.m_hWnd = hChild;
            wnd.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
            wnd.m_hWnd = nullptr;
        }
    }
}

// ---- default handlers ----------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // Default() takes no arguments, here and in the handlers below: values that an override
    // changes before calling the base handler are not passed on. For creation, -1 makes the window
    // fail to be created.
    return int(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    // The system's default for WM_CLOSE destroys the window, so an override that wants to keep it
    // open must not call this.
    Default();
}
void CWnd::OnPaint()
{
    // Default processing validates the update region. An override that neither does so through
    // BeginPaint nor calls this keeps receiving WM_PAINT.
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    // Nonzero says the background is erased; with 0, BeginPaint reports that erasing is still due.
    return BOOL(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnSizing(UINT, LPRECT)
{
    Default();
}
void CWnd::OnMoving(UINT, LPRECT)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMButtonDblClk(UINT, CPoint)
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return BOOL(Default());
}
void CWnd::OnMouseHWheel(UINT, short, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
void CWnd::OnMouseHover(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcMouseLeave()
{
    Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnNcRButtonUp(UINT, CPoint)
{
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    // The answer is a hit code such as HTCLIENT or HTCAPTION, and it decides which mouse messages
    // follow.
    return Default();
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*)
{
    // The handler has no return value, so the dispatcher answers 0 whatever Default() gave.
    Default();
}
BOOL CWnd::OnNcActivate(BOOL)
{
    // FALSE on deactivation keeps the caption from changing to its inactive look.
    return BOOL(Default());
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // TRUE stops further cursor processing, so an override that sets its own cursor returns TRUE
    // without calling this.
    return BOOL(Default());
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return int(Default());
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    // The system's default sends WM_SIZE and WM_MOVE from here; an override that leaves this call
    // out loses OnSize and OnMove.
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
void CWnd::OnSettingChange(UINT, LPCWSTR)
{
    Default();
}
void CWnd::OnSysColorChange()
{
    // Only a window that is not a child forwards the message. The children reached by the deep
    // walk therefore do not forward it again, and each object hears it once per broadcast.
    if (m_hWnd && !(::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD))
        SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE, TRUE);
    Default();
}
void CWnd::OnCancelMode()
{
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    // The system uses the low four bits of the command itself, so an override masks before
    // comparing: 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return UINT(Default());
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}
void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
    Default();
}
void CWnd::OnDropFiles(HDROP)
{
    Default();
}
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*)
{
    return BOOL(Default());
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    return BOOL(Default());
}
LRESULT CWnd::OnThemeChanged()
{
    return Default();
}
void CWnd::OnEnterIdle(UINT, CWnd*)
{
    Default();
}
BOOL CWnd::OnQueryEndSession()
{
    // FALSE objects to the end of the session.
    return BOOL(Default());
}
void CWnd::OnEndSession(BOOL)
{
    Default();
}
void CWnd::OnEnterSizeMove()
{
    Default();
}
void CWnd::OnExitSizeMove()
{
    Default();
}
