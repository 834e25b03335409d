/*
 * Binds window objects to HWNDs, thread by thread, and carries the system's messages to them.
 * AfxHookWindowCreate names a pending object, and the CBT hook claims it inside CreateWindowExW,
 * enters it in the permanent map and puts AfxWndProc on the window; SubclassWindow does the same
 * for an existing window. From then on AfxWndProc finds the object, AfxCallWndProc records the
 * message and calls WindowProc, and unhandled messages go on to the previous procedure.
 * OnNcDestroy undoes the binding and ends in PostNcDestroy. The modal loop and the thread's
 * pre-translation and idle work rest on the same per-thread maps.
 */
#include "platform/mfc/window/CWnd.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/AfxThreadHooks.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CThreadLocal.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/gdi/CGdiObject.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/AfxWndState.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMenu.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// The function-local static is built on first use, so code that runs during another file's static
// initialization can ask for it whatever the order.
CThreadLocal<AFX_WND_THREAD_STATE>& WndThreadStates()
{
    static CThreadLocal<AFX_WND_THREAD_STATE> states;
    return states;
}

// The window procedure below ours, kept on the window itself so that a message that
// arrives after the object is gone (another subclasser sits above us) still reaches it.
const wchar_t kSuperProp[] = L"Kaviro.AfxSuperProc";

// Deletes the objects FromHandle made, leaving their windows alone.
void DeleteTempWindows(AFX_WND_THREAD_STATE& state)
{
    // The map is emptied before the first delete, so code reached from a destructor never meets a
    // map that is being iterated.
    auto old = std::move(state.temporary);
    state.temporary.clear();
    for (auto& [h, pWnd] : old) {
        // With a null handle ~CWnd returns at once: it neither destroys a window that a temporary
        // object does not own nor asks for the thread state, which may itself be in its destructor
        // here.
        pWnd->m_hWnd = nullptr;
        delete pWnd;
    }
}

}  // namespace

AFX_WND_THREAD_STATE& AfxWndThreadState()
{
    return *WndThreadStates().GetData();
}

AFX_WND_THREAD_STATE::~AFX_WND_THREAD_STATE()
{
    DeleteTempWindows(*this);
    for (auto& [h, pMenu] : tempMenus) {
        pMenu->m_hMenu = nullptr;
        delete pMenu;
    }
    tempMenus.clear();
    if (hHookCbt)
        ::UnhookWindowsHookEx(hHookCbt);
}

// All four hold a null m_hWnd, so operator== finds them equal to one another; only their addresses
// tell them apart.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

CWnd::CWnd()
    : m_hWnd(nullptr), m_hWndOwner(nullptr), m_nFlags(0), m_pfnSuper(nullptr), m_nModalResult(0),
      m_bHooked(FALSE)
{
    AfxInstallWindowHooks();
}

// Destroys the window only when this thread's permanent map names this very object for it and the
// calling thread created it. In other cases the object just forgets the handle.
CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    HWND h = m_hWnd;
    auto& perm = AfxWndThreadState().permanent;
    auto it = perm.find(h);
    const bool ours = it != perm.end() && it->second == this;
    // Take the window away from this object before destroying it: the messages of its
    // destruction then go to the procedure below ours, never to a half-destroyed object.
    if (ours && m_bHooked && ::IsWindow(h)) {
        // If another subclasser has put its procedure on top since, writing the old one back would
        // cut it out of the chain. The window then keeps AfxWndProc and the property, and
        // AfxWndProc forwards through the property once the map entry is gone.
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)) == AfxWndProc) {
            WNDPROC super = m_pfnSuper ? m_pfnSuper : ::DefWindowProcW;
            ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
            ::RemovePropW(h, kSuperProp);
        }
    }
    if (ours)
        perm.erase(it);
    m_hWnd = nullptr;
    m_bHooked = FALSE;
    // Windows lets a thread destroy only the windows it created, and m_hWnd is already null, so
    // the local copy of the handle is used.
    if (ours && ::IsWindow(h) && ::GetWindowThreadProcessId(h, nullptr) == ::GetCurrentThreadId())
        ::DestroyWindow(h);
}

HWND CWnd::GetSafeHwnd() const
{
    const void* self = this;  // callers rely on null for a null object pointer
    return self ? m_hWnd : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto it = AfxWndThreadState().permanent.find(hWnd);
    return it == AfxWndThreadState().permanent.end() ? nullptr : it->second;
}

// Gives the permanent object if there is one, otherwise a temporary one, the same for repeated
// calls until the temporary map is emptied. That happens in the thread's idle work, so the pointer
// must not be kept beyond the current message.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    auto& temp = AfxWndThreadState().temporary;
    auto it = temp.find(hWnd);
    if (it != temp.end())
        return it->second;
    auto* pWnd = new CWnd;
    // The handle is set directly, not through Attach, which would enter the object in the
    // permanent map and make it the window's owner.
    pWnd->m_hWnd = hWnd;
    temp.emplace(hWnd, pWnd);
    return pWnd;
}

void CWnd::DeleteTempMap()
{
    DeleteTempWindows(AfxWndThreadState());
}

// Only ties object and handle together. The window procedure is untouched, so messages reach the
// object only once AfxWndProc is installed as well.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    auto& perm = AfxWndThreadState().permanent;
    if (perm.count(hWndNew))
        return FALSE;  // one object per window
    m_hWnd = hWndNew;
    perm.emplace(hWndNew, this);
    return TRUE;
}

// Gives the live window back to the caller without touching its procedure. If AfxWndProc is still
// on the window, messages go on through the stored property.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        auto& perm = AfxWndThreadState().permanent;
        auto it = perm.find(h);
        // A temporary object can hold the same handle as a permanent one; this test keeps it from
        // removing the other's entry.
        if (it != perm.end() && it->second == this)
            perm.erase(it);
    }
    m_hWnd = nullptr;
    m_bHooked = FALSE;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    // Runs with m_hWnd set but the old procedure still in place, so messages an override sends to
    // the window do not come back to WindowProc yet.
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // Keeping AfxWndProc as its own predecessor would make DefWindowProc call straight back into
    // it without end.
    if (old != AfxWndProc) {
        m_pfnSuper = old;
        ::SetPropW(hWnd, kSuperProp, reinterpret_cast<HANDLE>(old));
    }
    m_bHooked = TRUE;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hCtl = pParent ? ::GetDlgItem(pParent->m_hWnd, int(nID)) : nullptr;
    return hCtl ? SubclassWindow(hCtl) : FALSE;
}

// The object can be attached to another window afterwards, and the handle returned is still a live
// window.
HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_bHooked && reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == AfxWndProc) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(m_pfnSuper ? m_pfnSuper : ::DefWindowProcW));
        ::RemovePropW(m_hWnd, kSuperProp);
    }
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- creation -------------------------------------------------------------------

struct AfxWndCreateHook
{
    // The system calls this inside CreateWindowExW before the window gets its first message, so
    // the object already sees WM_NCCREATE and WM_CREATE.
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam)
    {
        auto& state = AfxWndThreadState();
        if (code == HCBT_CREATEWND && state.pWndInit) {
            HWND hWnd = reinterpret_cast<HWND>(wParam);
            CWnd* pWnd = state.pWndInit;
            state.pWndInit = nullptr;  // only the first window belongs to the object
            if (pWnd->Attach(hWnd)) {
                pWnd->PreSubclassWindow();
                auto old = reinterpret_cast<WNDPROC>(
                    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
                if (old != AfxWndProc) {
                    pWnd->m_pfnSuper = old;
                    ::SetPropW(hWnd, kSuperProp, reinterpret_cast<HANDLE>(old));
                }
                pWnd->m_bHooked = TRUE;
            }
        }
        return ::CallNextHookEx(state.hHookCbt, code, wParam, lParam);
    }
};

// Pair it with AfxUnhookWindowCreate right after the creation call: an object left pending would
// be bound to whatever window the thread creates next.
void AFXAPI AfxHookWindowCreate(CWnd* pWnd)
{
    auto& state = AfxWndThreadState();
    if (!state.hHookCbt)
        state.hHookCbt =
            ::SetWindowsHookExW(WH_CBT, AfxWndCreateHook::CbtProc, nullptr, ::GetCurrentThreadId());
    state.pWndInit = pWnd;
}

// Tells by pWndInit whether CbtProc ran for the pending object, since CbtProc clears it. TRUE
// therefore means that a window was begun, not that it still exists.
BOOL AFXAPI AfxUnhookWindowCreate()
{
    auto& state = AfxWndThreadState();
    // The hook stays installed for the thread; only the pending object is cleared.
    if (state.pWndInit) {
        state.pWndInit = nullptr;
        return FALSE;
    }
    return TRUE;
}

// Overrides may change any field of cs before the window is made, or return FALSE to cancel the
// creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

// On most failures PostNcDestroy has run by the time this returns FALSE, so a class that deletes
// itself there is gone and the caller must not touch it. The exception is an object that already
// has a window: it is refused and left as it was.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTW cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = LONG(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx,
                                  cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    if (!AfxUnhookWindowCreate()) {
        // The window never existed (unknown class, say): nothing else will clean up.
        PostNcDestroy();
        return FALSE;
    }
    // A window whose WM_NCCREATE or WM_CREATE failed is gone, and OnNcDestroy has already
    // run PostNcDestroy: the object may not exist any more.
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // The rectangle becomes position and size: left 10, top 20, right 110, bottom 70 gives x 10, y
    // 20, width 100, height 50. For a child window the system reads the menu argument as the
    // control ID, which is why nID travels as an HMENU.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(UINT_PTR(nID)), lpParam);
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // Create makes child windows only; CreateEx makes any kind.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID,
                    static_cast<LPVOID>(pContext));
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    // Read before the call, because the members may be freed memory afterwards.
    const BOOL hooked = m_bHooked && FromHandlePermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // A hooked window has been detached by OnNcDestroy, and PostNcDestroy may have
    // deleted this object: touch nothing. Other windows are detached here.
    if (!hooked && ok)
        Detach();
    return ok;
}

void CWnd::PostNcDestroy() {}

// Grows a client rectangle in place to the window rectangle that the current styles need. A menu
// bar is not counted, and type 0 leaves out the client edge.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    DWORD dwExStyle = GetExStyle();
    if (nAdjustType == 0)
        dwExStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, dwExStyle);
}

// ---- the window procedure --------------------------------------------------------

LRESULT AFXAPI AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    auto& state = AfxWndThreadState();
    // Messages nest: a handler that sends another message comes through here again and overwrites
    // the record. Restoring the copy on the way out lets the outer handler still call Default()
    // for its own message.
    MSG saved = state.lastSentMsg;
    state.lastSentMsg.hwnd = hWnd;
    state.lastSentMsg.message = nMsg;
    state.lastSentMsg.wParam = wParam;
    state.lastSentMsg.lParam = lParam;
    // Stays 0 if the handler throws, except for WM_CREATE, where -1 makes the system destroy the
    // window and CreateWindowExW return null.
    LRESULT lResult = 0;
    try {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // An exception must not unwind through the system's window procedure.
        if (nMsg == WM_CREATE)
            lResult = -1;
        e->ReportError();
        e->Delete();
    }
    // pWnd may have been deleted by its WM_NCDESTROY handling: it is not used again.
    state.lastSentMsg = saved;
    return lResult;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // The map is the calling thread's own, so a window attached on another thread is not found
    // here.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd || pWnd->m_hWnd != hWnd) {
        // No object any more (or another thread's): the procedure below ours, if known.
        auto super = reinterpret_cast<WNDPROC>(::GetPropW(hWnd, kSuperProp));
        if (super)
            return ::CallWindowProcW(super, hWnd, nMsg, wParam, lParam);
        return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcW is required: the value SetWindowLongPtrW returned may be a special handle,
    // not a callable address, when the earlier procedure is ANSI.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, nMsg, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, nMsg, wParam, lParam);
}

// Fills in time and position only on request. Both belong to the last message taken from the
// queue, so for a sent message they describe that earlier one. The record is reused, so copy it to
// keep it.
const MSG* PASCAL CWnd::GetCurrentMessage()
{
    auto& state = AfxWndThreadState();
    state.lastSentMsg.time = ::GetMessageTime();
    DWORD pos = ::GetMessagePos();
    // The cast keeps the sign on monitors left of or above the primary one: 0xFFF6 becomes -10,
    // not 65526.
    state.lastSentMsg.pt.x = short(LOWORD(pos));
    state.lastSentMsg.pt.y = short(HIWORD(pos));
    return &state.lastSentMsg;
}

MSG& PASCAL CWnd::GetCurrentMessageRecord()
{
    return AfxWndThreadState().lastSentMsg;
}

// Passes on the recorded parameters, so changes a handler made to its own arguments have no
// effect. Call it only while this window's message is being handled.
LRESULT CWnd::Default()
{
    const MSG& m = AfxWndThreadState().lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

void CWnd::OnNcDestroy()
{
    // The thread's main window going away ends the thread's message loop.
    if (CWinThread* pThread = AfxGetThread()) {
        if (pThread->m_pMainWnd == this) {
            ::PostQuitMessage(0);
            pThread->m_pMainWnd = nullptr;
        }
        if (pThread->m_pActiveWnd == this)
            pThread->m_pActiveWnd = nullptr;
    }
    // Comes before the clean-up because it needs m_hWnd and m_pfnSuper, and the procedure below
    // may free its own window data on this message.
    Default();
    ::RemovePropW(m_hWnd, kSuperProp);
    m_pfnSuper = nullptr;
    Detach();
    PostNcDestroy();  // may delete this
}

// ---- pre-translation and modal loops --------------------------------------------

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // For a popup ::GetParent answers the owner, so the walk goes on from a dialog into the window
    // that owns it. A message with no window is offered to nobody.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        if (CWnd* pWnd = FromHandlePermanent(hWnd)) {
            if (pWnd->PreTranslateMessage(pMsg))
                return TRUE;
        }
        // Tested after the offer, so the stop window gets its turn too; a null stop walks to the
        // top.
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG lpMsg)
{
    const UINT m = lpMsg->message;
    if ((m < WM_KEYFIRST || m > WM_KEYLAST) && (m < WM_MOUSEFIRST || m > WM_MOUSELAST))
        return FALSE;
    return ::IsDialogMessageW(m_hWnd, lpMsg);
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    // Stored even when no loop is running, so a second call before the loop returns replaces the
    // first result.
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the loop
    }
}

// Returns the value given to EndModalLoop, or -1 on WM_QUIT. Each round does idle work while the
// queue is empty, then pumps at least one message, waiting if there is none. The window may be
// destroyed meanwhile, but the object must outlive the loop because the result is read from it.
int CWnd::RunModalLoop(DWORD dwFlags)
{
    HWND hWndThis = m_hWnd;
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
    MSG msg;
    for (;;) {
        // PM_NOREMOVE only looks; the message stays queued for AfxPumpMessage to take.
        while (bIdle && !::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // The count is 0 only in the first pass of an idle period, so the parent hears of each
            // period once.
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessageW(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            // A nonzero answer asks for another pass with the next count. A window that answers 1,
            // 1, 0 gets counts 0, 1 and 2, and then the loop goes on to wait for a message.
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!AfxPumpMessage()) {
                // WM_QUIT: end this loop and leave the quit for the outer loop.
                ::PostQuitMessage(0);
                if (::IsWindow(hWndThis))
                    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            if (bShowIdle && (msg.message == 0x118 || msg.message == WM_SYSKEYDOWN)) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // The window is checked first, so ContinueModal is not asked once the window is gone.
            if (!::IsWindow(hWndThis) || !ContinueModal())
                goto ExitModal;
            if (CWinThread* pThread = AfxGetThread()) {
                // Only messages the thread regards as ending idleness restart the idle passes from
                // 0.
                if (pThread->IsIdleMessage(&pThread->m_msgCur)) {
                    bIdle = TRUE;
                    lIdleCount = 0;
                }
            } else {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
ExitModal:
    if (::IsWindow(hWndThis))
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg)
{
    if (CWinThread* pThread = AfxGetThread())
        return pThread->PreTranslateMessage(pMsg);
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AFXAPI AfxPumpMessage()
{
    if (CWinThread* pThread = AfxGetThread())
        return pThread->PumpMessage();
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0)
        return FALSE;
    if (!AfxPreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return TRUE;
}

CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread ? pThread->GetMainWnd() : nullptr;
}

void AFXAPI AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CImageList::DeleteTempMap();
}

// ---- what the thread loop asks of the window layer --------------------------------

namespace {

BOOL ThreadPreTranslate(CWinThread* pThread, MSG* pMsg)
{
    CWnd* pMainWnd = pThread->GetMainWnd();
    // Some systems give the wheel to the focus window, newer ones to the window under the
    // pointer: a window of this thread under the pointer sees it first either way.
    if ((pMsg->message == WM_MOUSEWHEEL || pMsg->message == WM_MOUSEHWHEEL) && pMsg->hwnd) {
        const POINT pt = {short(LOWORD(pMsg->lParam)), short(HIWORD(pMsg->lParam))};
        const HWND hUnder = ::WindowFromPoint(pt);
        // Skipped when the window under the pointer is an ancestor of the target, since the
        // ordinary walk below climbs towards it anyway. Windows of other threads are left out
        // because their objects are not in this thread's map.
        if (hUnder && hUnder != pMsg->hwnd && !::IsChild(hUnder, pMsg->hwnd) &&
            ::GetWindowThreadProcessId(hUnder, nullptr) == ::GetCurrentThreadId()) {
            // A copy, so that if nobody takes the message the original still goes to its own
            // window.
            MSG under = *pMsg;
            under.hwnd = hUnder;
            if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->m_hWnd : nullptr, &under))
                return TRUE;
        }
    }
    if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->m_hWnd : nullptr, pMsg))
        return TRUE;
    // A modeless window outside the main window's tree still gets the main window's
    // accelerators.
    if (pMainWnd && pMainWnd->m_hWnd && pMsg->hwnd) {
        HWND hTop = pMsg->hwnd;
        // Climbs as the walk above does: a chain that ends at the main window has already offered
        // it the message, so it is not asked twice.
        while (HWND hParent = ::GetParent(hTop))
            hTop = hParent;
        if (hTop != pMainWnd->m_hWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

// TRUE asks the thread for another idle round. Round 0 updates the user interface and returns
// TRUE; round 1 deletes the temporary objects and returns FALSE, as do later rounds.
BOOL ThreadOnIdle(CWinThread* pThread, LONG lCount)
{
    if (lCount <= 0) {
        // Command user-interface updates of the main window and its descendants.
        CWnd* pMainWnd = pThread->GetMainWnd();
        if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
            // Calls the object directly, past the window procedure, so another subclasser on the
            // window does not see this message.
            AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        CWnd* pActive = pThread->m_pActiveWnd;
        // Covers an active window other than the main one, which the pass over the main window's
        // descendants need not reach.
        if (pActive && pActive != pMainWnd && pActive->m_hWnd && pActive->IsWindowVisible()) {
            AfxCallWndProc(pActive, pActive->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pActive->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    if (lCount == 1)
        AfxDeleteTempMaps();
    return lCount < 1;
}

}  // namespace

// Runs from each CWnd constructor; storing the same two pointers again changes nothing.
void AfxInstallWindowHooks()
{
    AFX_THREAD_HOOKS& hooks = AfxThreadHooks();
    hooks.pfnPreTranslateMessage = ThreadPreTranslate;
    hooks.pfnOnIdle = ThreadOnIdle;
}
