// What the thread loop of the base layer asks of the window layer above it. The window
// layer fills these in when its first window object or its application object is made;
// until then the loop runs without them.
#pragma once

#include "platform/mfc/base/Afx.h"

class CWinThread;

struct AFX_THREAD_HOOKS
{
    BOOL (*pfnPreTranslateMessage)(CWinThread* pThread, MSG* pMsg) = nullptr;
    BOOL (*pfnOnIdle)(CWinThread* pThread, LONG lCount) = nullptr;
    int (*pfnMessageBox)(LPCWSTR lpszText, UINT nType, UINT nIDHelp) = nullptr;
    LPCWSTR (*pfnAppName)() = nullptr;
};

AFX_THREAD_HOOKS& AfxThreadHooks();
