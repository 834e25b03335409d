/*
 * Creates dialogs from templates and runs them, modeless through Create or modal through DoModal.
 * Both ways end in CreateDlgIndirect, so a modal dialog is a modeless window with its owner
 * disabled and a message loop run around it. WM_INITDIALOG fills the controls from the variables;
 * OK copies them back, and EndDialog ends the loop with the result that DoModal returns. The steps
 * in RunModalIndirect depend on their order: disable the owner, create, loop, hide, enable the
 * owner, destroy.
 */
#include "platform/mfc/window/CDialog.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/gdi/CFont.h"
#include "platform/mfc/window/CWinApp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND, UINT message, WPARAM, LPARAM)
{
    // WM_INITDIALOG is answered by the window procedure above this one; everything else
    // gets the dialog manager's default handling.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

CDialog::CDialog()
    : m_lpszTemplateName(nullptr), m_lpDialogTemplate(nullptr), m_nIDHelp(0), m_pParentWnd(nullptr)
{
}

// The number travels inside the pointer, so m_lpszTemplateName must not be read as text unless
// IS_INTRESOURCE says it is not a number.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_lpDialogTemplate(nullptr), m_nIDHelp(nIDTemplate),
      m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_lpDialogTemplate(nullptr), m_nIDHelp(0),
      m_pParentWnd(pParentWnd)
{
}

CDialog::~CDialog()
{
    // The derived part of the object is already gone here, so a derived class's overrides take no
    // part. One that needs them must destroy the window earlier.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDialog::DestroyWindow()
{
    return CWnd::DestroyWindow();
}

LPCDLGTEMPLATEW CDialog::LoadTemplate(HINSTANCE* phInst) const
{
    // A template in memory, as set by InitModalIndirect, takes precedence over a resource name.
    if (m_lpDialogTemplate) {
        *phInst = AfxGetInstanceHandle();
        return m_lpDialogTemplate;
    }
    if (!m_lpszTemplateName)
        return nullptr;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceW(hInst, m_lpszTemplateName, MAKEINTRESOURCEW(5));  // RT_DIALOG
    // A dialog missing from the resource module is looked for in the program's own. hInst has to
    // change along with hRes, because loading the resource and creating the dialog must both use
    // the module that holds it.
    if (!hRes) {
        hInst = AfxGetInstanceHandle();
        hRes = ::FindResourceW(hInst, m_lpszTemplateName, MAKEINTRESOURCEW(5));
    }
    if (!hRes)
        return nullptr;
    HGLOBAL hTemplate = ::LoadResource(hInst, hRes);
    *phInst = hInst;
    // Memory from LockResource needs no unlocking or freeing, so callers just use the pointer.
    return hTemplate ? static_cast<LPCDLGTEMPLATEW>(::LockResource(hTemplate)) : nullptr;
}

BOOL CDialog::Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    // A help id already set is kept, and a template given by name leaves it at 0.
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = UINT(reinterpret_cast<UINT_PTR>(lpszTemplateName));
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATEW lpTemplate = LoadTemplate(&hInst);
    if (!lpTemplate)
        return FALSE;
    if (!pParentWnd)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    return CreateDlgIndirect(lpTemplate, pParentWnd, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd)
{
    if (!pParentWnd)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd, AfxGetInstanceHandle());
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd)
{
    // Nothing is created yet: DoModal reads this pointer later, so the caller must keep the
    // template alive until then.
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return lpDialogTemplate != nullptr;
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    // One object holds one window, so a second Create fails while the first window exists.
    if (!lpDialogTemplate || m_hWnd)
        return FALSE;
    // The hook must be in place before the call, since the dialog's first messages, WM_INITDIALOG
    // among them, arrive before CreateDialogIndirectParamW returns.
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamW(hInst, lpDialogTemplate,
                                             pParentWnd ? pParentWnd->m_hWnd : nullptr, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    if (!hWnd) {
        // A window may have been attached before its creation failed. Without Detach the old
        // handle would make the check at the top refuse every later attempt.
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

HWND CDialog::PreModal()
{
    // The owner is the given parent, else the application's main window; a child owner
    // gives way to its top-level window.
    HWND hWndTop = nullptr;
    CWnd* pOwner = GetSafeOwner(m_pParentWnd, &hWndTop);
    HWND hWnd = pOwner ? pOwner->m_hWnd : nullptr;
    if (CWinApp* pApp = AfxGetApp())
        pApp->DoWaitCursor(0);
    return hWnd;
}

void CDialog::PostModal() {}

INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATEW lpTemplate = LoadTemplate(&hInst);
    if (!lpTemplate)
        return -1;
    return RunModalIndirect(lpTemplate, hInst);
}

BOOL CDialog::CreateModalIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    return CreateDlgIndirect(lpDialogTemplate, pParentWnd, hInst);
}

INT_PTR CDialog::RunModalIndirect(LPCDLGTEMPLATEW lpTemplate, HINSTANCE hInst)
{
    HWND hWndParent = PreModal();
    BOOL bEnableParent = FALSE;
    // Disabling the owner is what makes the dialog modal. An owner that was already disabled is
    // left so afterwards, because bEnableParent stays FALSE and whoever disabled it must enable
    // it.
    if (hWndParent && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent)) {
        ::EnableWindow(hWndParent, FALSE);
        bEnableParent = TRUE;
    }
    // If creation fails this value is returned, the same -1 that DoModal gives when there is no
    // template.
    m_nModalResult = -1;
    // Set before creation, so that an EndDialog called from OnInitDialog already takes the modal
    // path.
    m_nFlags |= WF_CONTINUEMODAL;
    CWnd* pParent = hWndParent ? CWnd::FromHandle(hWndParent) : nullptr;
    if (CreateModalIndirect(lpTemplate, pParent, hInst)) {
        // The flag can be cleared during creation, when the dialog ends itself while it is being
        // set up; there is then nothing to wait for.
        if (m_nFlags & WF_CONTINUEMODAL) {
            DWORD dwFlags = MLF_SHOWONIDLE;
            if (GetStyle() & DS_NOIDLEMSG)
                dwFlags |= MLF_NOIDLEMSG;
            RunModalLoop(dwFlags);
        }
        // The handle is tested again here and below because a handler may have destroyed the
        // window during the loop.
        if (m_hWnd)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner comes back before the dialog goes, so that activation returns to it.
    if (bEnableParent)
        ::EnableWindow(hWndParent, TRUE);
    // Activation moves only if the dialog still has it, so another window that became active
    // meanwhile keeps it.
    if (hWndParent && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndParent);
    if (m_hWnd)
        DestroyWindow();
    m_nFlags &= ~WF_CONTINUEMODAL;
    PostModal();
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    // WF_CONTINUEMODAL alone covers a call made during creation, before the loop has started.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // The font is announced before OnInitDialog, so an override of that method can rely on
    // OnSetFont having run.
    if (CFont* pFont = GetFont())
        OnSetFont(pFont);
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    // An override that does not call this base method must load the controls itself.
    UpdateData(FALSE);
    return TRUE;  // the dialog manager focuses the first control
}

void CDialog::OnSetFont(CFont*) {}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open with the data unchanged.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::SetDefID(UINT nID)
{
    ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    // The low word is the button's id and the high word is DC_HASDEFID, so take LOWORD before
    // comparing; 0 means there is no default button.
    return DWORD(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    // TRUE says that the first parameter is a window handle; NextDlgCtrl and PrevDlgCtrl pass 0
    // there and use the first parameter as a direction. Unlike SetFocus, this message also keeps
    // the default button's border right.
    if (pWndCtrl)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const
{
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

// Converts dialog units to pixels in place, using this dialog's font, so the window must exist and
// the result holds for this dialog only.
void CDialog::MapDialogRect(LPRECT lpRect) const
{
    ::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // The base class goes first, so it can claim a key before dialog navigation uses it up.
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Dialog navigation (Tab, arrows, Enter, Escape, mnemonics) for the dialog and its
    // controls.
    return PreTranslateInput(pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Commands (not control notifications) also reach the thread, last.
    if ((UINT(nCode) != CN_COMMAND && UINT(nCode) != CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID >= 0xF000)
        return FALSE;
    // Only ids from 0x8000 to 0xEFFF get this far, so IDOK (1) and IDCANCEL (2) are not offered to
    // the thread from here. Without a current thread object the command counts as unhandled.
    CWinThread* pThread = AfxGetThread();
    return pThread && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
