#include "app/KaviroApp.h"

#include "platform/mfc/window/CFrameWnd.h"

// The one application object; the layer's entry point runs it.
CKaviroApp theApp;

CKaviroApp::CKaviroApp() : CWinApp(L"Kaviro") {}

BOOL CKaviroApp::InitInstance()
{
    auto* pFrame = new CFrameWnd;
    if (!pFrame->Create(nullptr, L"Kaviro", WS_OVERLAPPEDWINDOW, CRect(CW_USEDEFAULT, CW_USEDEFAULT, 1024, 768)))
        return FALSE;  // the frame has deleted itself
    m_pMainWnd = pFrame;
    HICON hIcon = ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(1));
    pFrame->SetIcon(hIcon, TRUE);
    pFrame->SetIcon(hIcon, FALSE);
    pFrame->ShowWindow(m_nCmdShow);
    pFrame->UpdateWindow();
    return TRUE;
}
