// Per-thread state of the window layer (private to platform/mfc/window).
#pragma once

#include "platform/mfc/base/Afx.h"

#include <unordered_map>

class CWnd;
class CMenu;

struct AFX_WND_THREAD_STATE
{
    // Windows created or subclassed by this thread's objects.
    std::unordered_map<HWND, CWnd*> permanent;
    // Wrappers handed out by FromHandle for other windows; deleted at idle time.
    std::unordered_map<HWND, CWnd*> temporary;
    std::unordered_map<HMENU, CMenu*> tempMenus;
    // The object that the next window created on this thread belongs to.
    CWnd* pWndInit = nullptr;
    HHOOK hHookCbt = nullptr;
    // The message being handled, for Default().
    MSG lastSentMsg = {};

    ~AFX_WND_THREAD_STATE();
};

AFX_WND_THREAD_STATE& AfxWndThreadState();

// Makes the base layer's thread loop call the window layer (idle updates, pre-translation).
void AfxInstallWindowHooks();
