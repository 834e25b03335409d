/*
 * Publishes the application object in the module state when it is built and withdraws it when it
 * is destroyed. In between it supplies default start, exit and message box behaviour for derived
 * classes to override.
 */
#include "platform/mfc/base/CWinApp.h"

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/AfxModuleState.h"

#include <cwchar>

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCWSTR lpszAppName)
    : m_hInstance(::GetModuleHandleW(nullptr)), m_lpCmdLine(::GetCommandLineW()), m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(nullptr), m_pszExeName(nullptr), m_pszRegistryKey(nullptr), m_pszProfileName(nullptr),
      m_ownedAppName(nullptr)
{
    if (lpszAppName) {
        // The private copy lets the caller's string go away. The destructor frees m_ownedAppName,
        // so m_pszAppName may be pointed elsewhere without a leak.
        m_ownedAppName = _wcsdup(lpszAppName);
        m_pszAppName = m_ownedAppName;
    }
    m_bAutoDelete = FALSE;  // a static or stack object, never deleted by the thread code
    // PostThreadMessage sends to this id, so the object must be built on the thread that will run
    // its loop.
    m_nThreadID = ::GetCurrentThreadId();
    AfxModuleState().pApp = this;
    if (!AfxModuleState().hInstance)
        AfxModuleState().hInstance = m_hInstance;
}

CWinApp::~CWinApp()
{
    // Leaves the entry alone if another application object has since replaced this one.
    if (AfxModuleState().pApp == this)
        AfxModuleState().pApp = nullptr;
    free(m_ownedAppName);
    m_hThread = nullptr;  // the main thread's handle is not ours to close
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return int(m_msgCur.wParam);
}

int CWinApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT)
{
    // An icon chosen by the caller is kept. MB_YESNO alone (0x04) becomes 0x24 with the question
    // icon.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        default:
            break;
        }
    }
    HWND owner = ::GetActiveWindow();
    return ::MessageBoxW(owner, lpszPrompt, m_pszAppName ? m_pszAppName : L"", nType);
}
