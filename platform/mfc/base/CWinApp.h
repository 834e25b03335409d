// The application object: the main thread's CWinThread plus the program's identity
// (instance handle, name, command line). Exactly one exists while the program runs;
// AfxGetApp returns it. The window and document parts are added by the window layer.
#pragma once

#include "platform/mfc/base/CWinThread.h"

class CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;

    // Every AfxMessageBox ends here. The default adds a warning icon to OK and
    // OK/Cancel boxes and a question icon to Yes/No boxes that have none, and shows the
    // box owned by the active window with the application's name as its title.
    virtual int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    HINSTANCE m_hInstance;
    LPWSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCWSTR m_pszAppName;
    LPCWSTR m_pszExeName;
    LPCWSTR m_pszRegistryKey;
    LPCWSTR m_pszProfileName;

private:
    LPWSTR m_ownedAppName;
};
